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
    const QString line = index.data(SearchResultsModel::MatchLineRole).toString();
    const auto* model = qobject_cast<const SearchResultsModel*>(index.model());
    const CaseFolding::Match match = model ? model->matcher().find(line) : CaseFolding::Match{};
    // A tab shows as four blanks: the match moves three characters on for every tab before it.
    const auto expanded = [&line](qsizetype position) {
        return position + 3 * line.first(std::clamp<qsizetype>(position, 0, line.size())).count(u'\t');
    };
    QString shown = line;
    shown.replace(u'\t', QStringLiteral("    "));
    if (!match.found())
        return shown;
    const qsizetype start = expanded(match.start);
    const qsizetype end = expanded(match.start + match.length);
    // The line as it is, white space and all, while the match shows in the row's lines; only
    // a match further on is brought into view by cutting the text before it.
    if (end <= charactersShown(shown, width))
        return shown;
    const int perLine = std::max(1, width / std::max(1, QFontMetrics(lineFont()).horizontalAdvance(u'm')));
    return LineSearch::rowExcerpt(shown, start, std::max(4, perLine / 4));
}

namespace {

QTextOption wrapping() {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    return option;
}

} // namespace

qsizetype SearchResultDelegate::charactersShown(const QString& text, int width) {
    // Laid out as the row paints it: wrapped into its lines, the last one cut with "…" when
    // more follows.
    const QFont mono = lineFont();
    const QFontMetrics metrics(mono);
    QTextLayout layout(text, mono);
    layout.setTextOption(wrapping());
    layout.setCacheEnabled(false);
    qsizetype shown = 0;
    layout.beginLayout();
    for (int i = 0; i < maxLines; ++i) {
        QTextLine textLine = layout.createLine();
        if (!textLine.isValid())
            break;
        textLine.setLineWidth(width);
        const qsizetype end = textLine.textStart() + textLine.textLength();
        if (i == maxLines - 1 && end < text.size()) {
            // The rest of the text is cut to the width with "…" at its end.
            const QString tail = text.mid(textLine.textStart(), 4 * qsizetype(width));
            const QString rest = metrics.elidedText(tail, Qt::ElideRight, width);
            const bool cut = rest != tail; // ends with "…" in place of what did not fit
            shown = textLine.textStart() + (cut ? std::max<qsizetype>(rest.size() - 1, 0) : rest.size());
            break;
        }
        shown = end;
    }
    layout.endLayout();
    return shown;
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

    // The line as plain text, wrapped into at most two lines; the rest is elided. Only when the
    // match lies beyond those lines is the text before it cut (see rowText).
    const QFont mono = lineFont();
    const QFontMetrics monoMetrics(mono);
    const QString line = rowText(index, content.width());
    QTextLayout layout(line, mono);
    layout.setTextOption(wrapping());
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
