/*
 * Bounds and fits lesson fields for the panel: line() cuts a field to a character limit and turns
 * it into a plain line, fitted() lays the bounded text out in a font and elides where it stops
 * fitting, and toolTip() is line() with the larger tooltip limit. A relaxed atomic counter sums
 * the characters handed to fitted().
 */
#include "LessonFieldText.h"

#include "Services/PlainLine.h"
#include "Services/TextUtilities.h"

#include <QFontMetrics>
#include <QTextLayout>
#include <atomic>

namespace LessonFieldText {

namespace {
const QChar ellipsis(0x2026);
std::atomic<qsizetype> laidOut{0};
} // namespace

qsizetype laidOutCharacters() {
    return laidOut.load(std::memory_order_relaxed);
}

QString line(QStringView text, qsizetype limit) {
    // With the default limit of 300, a 300-character field comes back whole and a 301-character
    // one as its first 300 plus "…".
    if (text.size() <= limit)
        return PlainLine::from(text);
    qsizetype end = limit;
    // text[end] is valid because size > limit; a high surrogate left alone at the cut is dropped,
    // keeping limit - 1 characters.
    if (end > 0 && text[end - 1].isHighSurrogate() && text[end].isLowSurrogate())
        --end;
    return PlainLine::from(text.first(end)) + ellipsis;
}

QString fitted(const QString& text, const QFont& font, int width, int maxLines) {
    // Counts the text's whole length before layout, so the total reflects what callers pass in.
    laidOut.fetch_add(text.size(), std::memory_order_relaxed);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.setCacheEnabled(false);
    const QFontMetrics metrics(font);
    QString result = text;
    layout.beginLayout();
    for (int lineIndex = 0; lineIndex < maxLines; ++lineIndex) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(width);
        const qsizetype start = line.textStart();
        // A line wider than `width` holds a word that could not be broken: elision starts at that
        // line.
        const bool overflows = line.naturalTextWidth() > width;
        const bool moreFollows = start + line.textLength() < text.size();
        // On the last allowed line with text still following, the rest of the text from this
        // line's start is elided into one line's width.
        if (overflows || (moreFollows && lineIndex == maxLines - 1)) {
            result = text.left(start) + metrics.elidedText(text.mid(start), Qt::ElideRight, width);
            break;
        }
    }
    layout.endLayout();
    return result;
}

QString toolTip(QStringView text) {
    return TextUtilities::plainToolTip(line(text, toolTipLimit));
}

} // namespace LessonFieldText
