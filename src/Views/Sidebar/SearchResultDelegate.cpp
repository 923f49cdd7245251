#include "SearchResultDelegate.h"

#include "Style/Fonts.h"
#include "Style/SystemColors.h"
#include "Views/Sidebar/SearchResultsModel.h"

#include <QPainter>
#include <QTextLayout>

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

    // The line as plain text, wrapped into at most two lines; the rest is elided.
    QString line = index.data(SearchResultsModel::MatchLineRole).toString();
    line.replace(u'\t', QStringLiteral("    "));
    const QFont mono = lineFont();
    const QFontMetrics monoMetrics(mono);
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
