/*
 * Plain, stateless helpers behind quick-open and go-to-line. They filter recent files by name,
 * parse a typed line number, clamp it into the document and move the list selection.
 */
#include "Navigation.h"

#include "Services/CaseFolding.h"
#include "Services/PathUtilities.h"

#include <algorithm>
#include <limits>

namespace Navigation {

// An empty query returns the list unchanged; otherwise the query is folded once, outside the loop.
QList<QUrl> filteredFiles(const QList<QUrl>& recentFiles, const QString& query) {
    if (query.isEmpty())
        return recentFiles;
    const QString folded = CaseFolding::fold(query);
    QList<QUrl> out;
    for (const QUrl& url : recentFiles) {
        if (CaseFolding::find(PathUtilities::lastPathComponent(url.path()), folded).found())
            out.append(url);
    }
    return out;
}

std::optional<qint64> parseLineNumber(QStringView text) {
    qsizetype i = 0;
    bool negative = false;
    if (!text.isEmpty() && (text[0] == u'+' || text[0] == u'-')) {
        negative = text[0] == u'-';
        i = 1;
    }
    if (i >= text.size())
        return std::nullopt;
    // Accumulated as a negative number, whose range holds the smallest 64-bit value too.
    constexpr qint64 lowest = std::numeric_limits<qint64>::min();
    qint64 value = 0;
    for (; i < text.size(); ++i) {
        const char16_t c = text[i].unicode();
        if (c < u'0' || c > u'9')
            return std::nullopt;
        const int digit = c - u'0';
        // Division truncates toward zero, which rounds this negative quotient up, so value * 10 -
        // digit can never go below `lowest`.
        if (value < (lowest + digit) / 10)
            return std::nullopt;
        value = value * 10 - digit;
    }
    if (negative)
        return value;
    if (value == lowest)
        return std::nullopt;
    return -value;
}

// A lineCount of zero or less is treated as 1. For example, (-5, 100) gives 1 and (500, 100) gives
// 100.
int clampLine(qint64 value, int lineCount) {
    return int(std::clamp<qint64>(value, 1, std::max(lineCount, 1)));
}

// Only the sign of step matters: with 5 rows, index 4 stays at 4 on Down, and index 0 stays at 0
// on Up.
int movedSelection(int selectedIndex, int rowCount, int step) {
    if (step > 0 && selectedIndex < rowCount - 1)
        return selectedIndex + 1;
    if (step < 0 && selectedIndex >= 1)
        return selectedIndex - 1;
    return selectedIndex;
}

} // namespace Navigation
