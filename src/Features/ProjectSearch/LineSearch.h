#pragma once

#include "Services/CaseFolding.h"

#include <QByteArray>
#include <QByteArrayView>
#include <QList>
#include <QString>
#include <QStringView>
#include <functional>

// Matching one query against lines of text, case-insensitively for all of Unicode by full
// case folding ("straße" finds "STRASSE"; see CaseFolding).
class QueryMatcher {
public:
    explicit QueryMatcher(const QString& query);

    const QString& query() const { return m_query; }
    // Where the query first occurs in `line`, in the line's own units (folding may make the
    // match longer or shorter than the query).
    CaseFolding::Match find(QStringView line) const;

    // Byte-level search needs the folded query to be ASCII: then a match can only span
    // ASCII bytes or the few other characters that fold to ASCII (KELVIN SIGN, LONG S,
    // SHARP S and the Latin ligatures).
    bool isAsciiFolded() const { return m_asciiFolded; }
    const QByteArray& foldedAscii() const { return m_foldedAscii; }
    // A query holding a line break can match no line.
    bool canMatch() const { return m_canMatch; }

private:
    QString m_query;
    QString m_folded;
    QByteArray m_foldedAscii;
    bool m_asciiFolded = false;
    bool m_canMatch = true;
};

// A hit with its text decoded.
struct LineHit {
    qsizetype lineNumber = 0; // 1-based within the searched text (plus its first line number)
    QString matchLine;
};

// Takes the hits of a search in line order, with the text each shows as UTF-8 (the line, or
// the excerpt of a long one), so that a search keeps hits without decoding them: the text
// is decoded by LineSearch::decodeExcerpt only when it is shown.
class HitSink {
public:
    virtual void addHit(qsizetype lineNumber, QByteArrayView excerpt) = 0;

protected:
    ~HitSink() = default;
};

// Collects hits with their text decoded.
class LineHitList final : public HitSink {
public:
    void addHit(qsizetype lineNumber, QByteArrayView excerpt) override;
    QList<LineHit> hits;
};

namespace LineSearch {

// Lines longer than this are cut around their first match.
inline constexpr qsizetype excerptLength = 1000;

// `line` whole when it is at most excerptLength characters, else the excerptLength
// characters around the match at `matchStart`, with "…" at each end that was cut.
// `cutBefore`/`cutAfter` say that `line` is itself already a window of a longer line.
QString lineExcerpt(QStringView line, qsizetype matchStart, qsizetype matchLength, bool cutBefore = false,
                    bool cutAfter = false);

// What a result row shows of a hit's text so that its match is in view: the text whole when
// the match starts within its first `lead` characters, else from `lead` characters before
// the match, with "…" for what was cut (one "…", also where the text was an excerpt already).
// The row itself cuts what does not fit at the end.
QString rowExcerpt(QStringView text, qsizetype matchStart, qsizetype lead);

// Whether `bytes` is well-formed UTF-8 (no overlong forms, surrogates or values above
// U+10FFFF).
bool isValidUtf8(QByteArrayView bytes);

// What one pass over UTF-8 bytes finds: whether they are valid (as isValidUtf8), and what
// a byte-level search must allow for.
struct Utf8Scan {
    bool valid = true;
    bool nonAscii = false;     // some byte is 0x80 or above
    bool otherBreaks = false;  // a break other than LF: CR, VT, FF, NEL, LS or PS
    bool foldsToAscii = false; // a character outside ASCII whose case folding is ASCII
};
Utf8Scan scanUtf8(QByteArrayView bytes);

// The text of a hit's UTF-8 excerpt, as the search found it: a leading U+FEFF is kept
// (only the file's own byte order mark was left out when the file was read), and bytes that
// are not UTF-8 (never kept by the search) become U+FFFD.
QString decodeExcerpt(QByteArrayView excerpt);

// Splits `text` at the line-break set (CR LF one break) and returns one hit per line
// that holds the query, in line order. The reference form of searchUtf8.
QList<LineHit> searchText(QStringView text, const QueryMatcher& matcher, qsizetype firstLineNumber = 1);

// The same on UTF-8 bytes that are known to be valid. Mostly works on the bytes
// without decoding them. Returns the number of line breaks in `bytes`.
qsizetype searchUtf8(QByteArrayView bytes, const QueryMatcher& matcher, qsizetype firstLineNumber,
                     QList<LineHit>& hits);
// The same with the bytes' scan (scan.valid) already made, handing the hits to `sink`.
// Without `countBreaks` the breaks after the last hit are not counted, and the result is of
// no use.
qsizetype searchUtf8(QByteArrayView bytes, const Utf8Scan& scan, const QueryMatcher& matcher,
                     qsizetype firstLineNumber, HitSink& sink, bool countBreaks = true);

} // namespace LineSearch
