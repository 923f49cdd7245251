#pragma once

#include <QRegularExpression>
#include <QString>
#include <QStringView>
#include <optional>
#include <vector>

// Find in one text: what the user asked for, compiled once, then matched anywhere in the
// text. A literal search ignoring case uses full case folding, as the project search does
// (a match covers whole characters of the text and may differ from the pattern in length);
// a regular expression ignoring case uses the expression engine's own (simple) folding. Plain functions of
// their inputs, so they run on a worker over a snapshot.
namespace Find {

struct Query {
    QString pattern;
    bool useRegex = false;
    bool caseSensitive = false;
};

// A match in the searched text: [start, end), empty for a zero-length match.
struct TextMatch {
    qsizetype start = 0;
    qsizetype end = 0;
    friend bool operator==(const TextMatch&, const TextMatch&) = default;
};

class Matcher {
public:
    explicit Matcher(Query query = {});

    const Query& query() const { return m_query; }
    // An empty pattern matches nothing; an invalid expression matches nothing either.
    bool isEmpty() const { return m_query.pattern.isEmpty(); }
    bool isValid() const { return m_error.isEmpty(); }
    // "Invalid regular expression: " and the reason, empty while valid.
    const QString& errorText() const { return m_error; }

    // The first match that starts at or after `from`. `text` is the whole text, so
    // look-behind, `^` and `\b` see what lies before `from`; it holds no lone surrogate
    // (see TextUtilities::replaceLoneSurrogates), so it is not checked again at every match.
    std::optional<TextMatch> next(const QString& text, qsizetype from) const;

    // Where to look after `match` so that a zero-length match is never found twice and a
    // search never stops inside a surrogate pair or a CR LF break.
    static qsizetype resumeAfter(QStringView text, const TextMatch& match);

    // The replacement for the match at `match` in `text`. With a regular expression, $0 to $99
    // stand for the groups ($10 only when there is a group 10, else $1 then "0") and $$ for
    // one dollar; a group that took no part in the match inserts nothing, and a $ that starts
    // none of these stays as it is. Without one, `replacement` is taken literally.
    QString replacementFor(const QString& text, const TextMatch& match, const QString& replacement) const;

private:
    std::optional<TextMatch> nextIgnoringCase(QStringView text, qsizetype from) const;
    // Where a caseless match of the pattern that starts at `at` ends, or -1 for none.
    qsizetype caselessMatchEnd(QStringView text, qsizetype at) const;

    Query m_query;
    // A literal search ignoring case compares full case foldings ("straße" finds "STRASSE",
    // the Kelvin sign finds "k"): the pattern's folding, and the UTF-16 units whose folding
    // starts with its first unit, which it looks for before it compares the rest: at most
    // two ASCII ones and the others in order.
    bool m_caseless = false;
    QString m_folded;
    char16_t m_firstA = 0xFFFF;
    char16_t m_firstB = 0xFFFF;
    std::vector<char16_t> m_firstOthers;
    bool m_startsOutsideBmp = false; // then any high surrogate may start a match
    QRegularExpression m_regex;
    QString m_error;
};

// `replacement` with $n and $$ expanded from the groups of `match`.
QString expandReplacement(QStringView replacement, const QRegularExpressionMatch& match);

} // namespace Find
