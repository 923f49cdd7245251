#include "SearchResultDelegate.h"

#include "Features/ProjectSearch/LineSearch.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"
#include "Views/Sidebar/SearchResultsModel.h"

#include <QPainter>
#include <QTextLayout>
#include <algorithm>

namespace {

QFont nameFont() {
    return Fonts::font(TextStyle::headline);
}

QFont lineFont() {
    return Fonts::monospaced(Fonts::pixelSize(TextStyle::body));
}

} // namespace

QSize SearchResultDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // One height for every row: the list stays cheap with hundreds of thousands of hits.
    const int height = padding + QFontMetrics(nameFont()).height() + spacing +
                       maxLines * QFontMetrics(lineFont()).lineSpacing() + padding;
    return {option.rect.width(), height};
}

QString SearchResultDelegate::rowText(const QModelIndex& index, int width) {
    QString line = index.data(SearchResultsModel::MatchLineRole).toString();
    if (const auto* model = qobject_cast<const SearchResultsModel*>(index.model())) {
        const QFontMetrics metrics(lineFont());
        const int perLine = std::max(1, width / std::max(1, metrics.horizontalAdvance(u'm')));
        line = LineSearch::rowExcerpt(line, model->matcher().find(line).start, std::max(4, perLine / 4));
    }
    line.replace(u'\t', QStringLiteral("    "));
    return line;
}

void SearchResultDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                                 const QModelIndex& index) const {
    painter->save();
    const QRect content = option.rect.adjusted(padding, padding, -padding, -padding);
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = SystemColors::secondary(option.palette);
        hover.setAlphaF(0.1f);
        painter->fillRect(option.rect, hover);
    }

    const QFont name = nameFont();
    const QFontMetrics nameMetrics(name);
    painter->setFont(name);
    painter->setPen(SystemColors::accent(option.palette));
    const QString fileName = index.data(SearchResultsModel::FileNameRole).toString();
    painter->drawText(QRect(content.left(), content.top(), content.width(), nameMetrics.height()),
                      Qt::AlignLeft | Qt::AlignVCenter,
                      nameMetrics.elidedText(fileName, Qt::ElideMiddle, content.width()));

    // The line as plain text, wrapped into at most two lines; the rest is elided. The text
    // before the match is cut to a quarter of a line, so the match is always in view.
    const QFont mono = lineFont();
    const QFontMetrics monoMetrics(mono);
    const QString line = rowText(index, content.width());
    QTextLayout layout(line, mono);
    QTextOption textOption;
    textOption.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(textOption);
    layout.setCacheEnabled(false);
    painter->setPen(option.palette.color(QPalette::Text));
    int y = content.top() + nameMetrics.height() + spacing;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(content.width());
        const bool last = i == maxLines - 1;
        const int start = textLine.textStart();
        if (last && start + textLine.textLength() < line.size()) {
            const QString rest =
                monoMetrics.elidedText(line.mid(start, 4 * content.width()), Qt::ElideRight, content.width());
            painter->setFont(mono);
            painter->drawText(QPoint(content.left(), y + monoMetrics.ascent()), rest);
            break;
        }
        textLine.setPosition(QPointF(0, 0));
        textLine.draw(painter, QPointF(content.left(), y));
        y += monoMetrics.lineSpacing();
    }
    layout.endLayout();
    painter->restore();
}
