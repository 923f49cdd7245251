/*
 * `visible` escapes a text character by character and cuts it at `limit` pieces. `quoted` first
 * hides the passwords of addresses through `RemoteURL::shown`, then escapes the result and wraps
 * it in double quotes.
 */
#include "ShownText.h"

#include "Features/SourceControl/RemoteURL.h"

namespace RepositoryPrograms {

QString visible(const QString& text, qsizetype limit) {
    QString shown;
    qsizetype characters = 0;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        QString piece;
        if (u == u'\n')
            piece = QStringLiteral("\\n");
        else if (u == u'\r')
            piece = QStringLiteral("\\r");
        else if (u == u'\t')
            piece = QStringLiteral("\\t");
        else if (u == u'"' || u == u'\\')
            piece = QString(QLatin1Char('\\')) + c;
        else if (u < 0x20 || (u >= 0x7f && u <= 0x9f) || u == 0x061c || u == 0x200e || u == 0x200f ||
                 (u >= 0x202a && u <= 0x202e) || (u >= 0x2066 && u <= 0x2069) || u == 0x2028 || u == 0x2029 ||
                 u == 0xfeff || c.category() == QChar::Other_Format ||
                 c.category() == QChar::Separator_Line || c.category() == QChar::Separator_Paragraph)
            piece = QStringLiteral("\\u%1").arg(int(u), 4, 16, QLatin1Char('0'));
        else
            piece = c;
        // Each piece, an escape included, counts as one character; with limit 3, "abcd" gives
        // "abc…". Characters are UTF-16 units, so a surrogate pair counts as two.
        if (characters + 1 > limit)
            return shown + QStringLiteral("…");
        shown += piece;
        ++characters;
    }
    return shown;
}

QString quoted(const QString& text) {
    // Whatever the repository says may hold an address with its password.
    return u'"' + visible(RemoteURL::shown(text)) + u'"';
}

} // namespace RepositoryPrograms
