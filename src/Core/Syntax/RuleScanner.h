#pragma once

#include <QString>
#include <QStringView>
#include <array>
#include <memory>
#include <vector>

// Rule shapes that every language's list has, matched by a plain scan instead of the
// regular-expression engine: a list of words between word boundaries, a number, a line
// comment and a quoted string. Each finds exactly what its pattern finds (word characters are
// letters, numbers and "_"; a combining mark counts with the character it stands on, and
// looking back passes over at most three of them; every line break of the text ends a line),
// at a fraction of the cost: the engine tries every alternative at nearly every letter, the
// scan looks each word up once, and a match costs the engine an object of its own.
class RuleScanner {
public:
    struct Range {
        qsizetype start;
        qsizetype end;
    };

    // The words of a list, each made of ASCII word characters only; an empty list or a word
    // with any other character gives none (that list keeps its pattern).
    static std::shared_ptr<const RuleScanner> forWords(const QStringList& words);
    // \b\d+\.?\d*\b, with the word boundaries above.
    static std::shared_ptr<const RuleScanner> forNumbers();
    // `marker`.*$ with "$" matching at every line break: from the marker to the end of its line.
    static std::shared_ptr<const RuleScanner> forLineComment(const QString& marker);
    // q(?:[^q\\]++|\\.)*+q for the quote q: a backslash escapes any character but a line break.
    static std::shared_ptr<const RuleScanner> forQuoted(QChar quote);

    // The first match that starts at or after `from`; false when there is none.
    bool next(QStringView text, qsizetype from, Range& range) const;

private:
    enum class Shape { words, number, lineComment, quoted };
    explicit RuleScanner(Shape shape) : m_shape(shape) {}

    bool nextWord(QStringView text, qsizetype from, Range& range) const;
    bool nextNumber(QStringView text, qsizetype from, Range& range) const;
    bool nextLineComment(QStringView text, qsizetype from, Range& range) const;
    bool nextQuoted(QStringView text, qsizetype from, Range& range) const;

    bool isListed(QStringView word) const;

    // The words by first letter and length: a run of word characters is compared with the
    // few words that could be it, and most runs with none.
    static constexpr qsizetype longestWord = 24;
    Shape m_shape;
    std::vector<QString> m_words;
    QString m_marker;     // of a line comment
    char16_t m_quote = 0; // of a quoted string
    std::array<std::vector<std::uint8_t>, 128 * (longestWord + 1)> m_byStartAndLength;
};
