/*
 * Pretty-prints JSON text. A strict recursive-descent Parser builds a Value tree whose scalars and
 * keys are views into the input. A Writer writes the tree back with one item or member per line,
 * the given indent per level, and object members sorted by key in code point order. format skips a
 * leading byte-order mark and returns the text unchanged, with an error message, when parsing
 * fails. It also leaves a lone scalar as it is; otherwise it returns the written tree followed by
 * the input's final line break.
 */
#include "JSONFormatter.h"

#include "Services/TextUtilities.h"

#include <QStringView>
#include <algorithm>
#include <numeric>
#include <vector>

namespace JSONFormatter {

namespace {

// Deeper nesting is refused (the text stays as it is) so the recursive
// reader and writer never run out of stack.
constexpr int maxDepth = 1000;

// A parsed value that keeps its source spelling: scalars are their lexemes,
// string keys their quoted lexemes, so writing never re-spells anything.
struct Value {
    enum class Kind { scalar, array, object };
    struct Member;

    Kind kind = Kind::scalar;
    // Views into the text handed to the Parser, so a Value must not outlive that text.
    QStringView lexeme;          // scalar
    std::vector<Value> items;    // array
    std::vector<Member> members; // object
};

struct Value::Member {
    QStringView key;    // with its quotes
    // Stays null when the key has no escapes; sortKey tests isNull to choose between the two
    // spellings.
    QString decodedKey; // set only when the key holds escapes
    Value value;
};

// Only these four characters count as space; other Unicode spaces make the text fail.
bool isJsonSpace(QChar c) {
    return c == u' ' || c == u'\t' || c == u'\n' || c == u'\r';
}

bool isDigit(QChar c) {
    return c >= u'0' && c <= u'9';
}

// Strict JSON as RFC 8259 defines it.
class Parser {
public:
    explicit Parser(QStringView text) : m_text(text) {}

    // Any JSON value, with nothing but white space around it.
    bool parseDocument(Value& root, qsizetype start) {
        // A start past 0 lets format step over a byte-order mark.
        m_pos = start;
        skipSpace();
        if (!parseValue(root, 0))
            return false;
        skipSpace();
        // Anything but space after the value fails, e.g. "{} x" stops at the x.
        return m_pos == m_text.size();
    }

    // Where reading stopped; after a failure, where the text stops being JSON.
    qsizetype position() const { return m_pos; }
    bool tooDeep() const { return m_tooDeep; }

private:
    void skipSpace() {
        while (m_pos < m_text.size() && isJsonSpace(m_text[m_pos]))
            ++m_pos;
    }

    bool consume(QChar c) {
        if (m_pos < m_text.size() && m_text[m_pos] == c) {
            ++m_pos;
            return true;
        }
        return false;
    }

    // Depth grows only when an object or array opens, so a top-level array is depth 1 and 1,001
    // nested arrays are refused.
    bool parseValue(Value& out, int depth) {
        if (m_pos >= m_text.size())
            return false;
        const QChar c = m_text[m_pos];
        if (c == u'{')
            return parseObject(out, depth + 1);
        if (c == u'[')
            return parseArray(out, depth + 1);
        out.kind = Value::Kind::scalar;
        if (c == u'"') {
            QStringView lexeme;
            if (!parseString(lexeme, nullptr))
                return false;
            out.lexeme = lexeme;
            return true;
        }
        if (c == u'-' || isDigit(c))
            return parseNumber(out.lexeme);
        for (const char16_t* literal : {u"true", u"false", u"null"}) {
            const QStringView word(literal);
            // A literal only has to begin the rest of the text: "truex" reads "true", and the
            // caller then fails on the "x".
            if (m_text.mid(m_pos).startsWith(word)) {
                out.lexeme = m_text.mid(m_pos, word.size());
                m_pos += word.size();
                return true;
            }
        }
        return false;
    }

    bool parseObject(Value& out, int depth) {
        if (depth > maxDepth) {
            // Marked so the message names the nesting limit instead of a line and column.
            m_tooDeep = true;
            return false;
        }
        out.kind = Value::Kind::object;
        ++m_pos; // {
        skipSpace();
        if (consume(u'}'))
            return true;
        while (true) {
            skipSpace();
            Value::Member member;
            bool escaped = false;
            if (m_pos >= m_text.size() || m_text[m_pos] != u'"' || !parseString(member.key, &escaped))
                return false;
            if (escaped)
                member.decodedKey = decodeString(member.key);
            skipSpace();
            if (!consume(u':'))
                return false;
            skipSpace();
            if (!parseValue(member.value, depth))
                return false;
            // Duplicate keys are all kept, in input order.
            out.members.push_back(std::move(member));
            skipSpace();
            if (consume(u','))
                continue;
            // After a comma the loop needs another key, so a trailing comma as in {"a":1,} fails
            // at the "}".
            return consume(u'}');
        }
    }

    bool parseArray(Value& out, int depth) {
        if (depth > maxDepth) {
            m_tooDeep = true;
            return false;
        }
        out.kind = Value::Kind::array;
        ++m_pos; // [
        skipSpace();
        if (consume(u']'))
            return true;
        while (true) {
            skipSpace();
            Value item;
            if (!parseValue(item, depth))
                return false;
            out.items.push_back(std::move(item));
            skipSpace();
            if (consume(u','))
                continue;
            // A trailing comma as in [1,] fails in parseValue, which has no branch for "]".
            return consume(u']');
        }
    }

    // A quoted string, escapes checked but kept as written.
    bool parseString(QStringView& lexeme, bool* hasEscapes) {
        const qsizetype start = m_pos;
        ++m_pos; // opening quote
        while (m_pos < m_text.size()) {
            const QChar c = m_text[m_pos];
            if (c == u'"') {
                ++m_pos;
                lexeme = m_text.mid(start, m_pos - start);
                return true;
            }
            // Raw control characters below U+0020 must be escaped inside a string.
            if (c.unicode() < 0x20)
                return false;
            if (c != u'\\') {
                ++m_pos;
                continue;
            }
            if (hasEscapes)
                *hasEscapes = true;
            if (++m_pos >= m_text.size())
                return false;
            const QChar e = m_text[m_pos];
            if (e == u'u') {
                // Needs all four hex digits inside the text: with m_pos on the "u", the digits sit
                // at m_pos+1 to m_pos+4.
                if (m_pos + 4 >= m_text.size())
                    return false;
                for (int i = 1; i <= 4; ++i) {
                    if (TextUtilities::hexDigitValue(m_text[m_pos + i].unicode()) < 0)
                        return false;
                }
                m_pos += 5;
            } else if (QStringView(u"\"\\/bfnrt").contains(e)) {
                ++m_pos;
            } else {
                return false;
            }
        }
        // The text ended before the closing quote.
        return false;
    }

    bool parseNumber(QStringView& lexeme) {
        const qsizetype start = m_pos;
        const qsizetype n = m_text.size();
        consume(u'-');
        if (m_pos >= n || !isDigit(m_text[m_pos]))
            return false;
        // A leading zero ends the integer part: "01" reads as "0", and the caller then fails on
        // the "1".
        if (m_text[m_pos] == u'0') {
            ++m_pos;
        } else {
            while (m_pos < n && isDigit(m_text[m_pos]))
                ++m_pos;
        }
        // A fraction needs at least one digit, so "1." fails.
        if (consume(u'.')) {
            if (m_pos >= n || !isDigit(m_text[m_pos]))
                return false;
            while (m_pos < n && isDigit(m_text[m_pos]))
                ++m_pos;
        }
        if (m_pos < n && (m_text[m_pos] == u'e' || m_text[m_pos] == u'E')) {
            ++m_pos;
            if (!consume(u'+'))
                consume(u'-');
            if (m_pos >= n || !isDigit(m_text[m_pos]))
                return false;
            while (m_pos < n && isDigit(m_text[m_pos]))
                ++m_pos;
        }
        lexeme = m_text.mid(start, m_pos - start);
        return true;
    }

    // The string's value (between the quotes) with its escapes resolved; only used
    // for ordering keys. The lexeme has already been checked.
    static QString decodeString(QStringView lexeme) {
        const QStringView inner = lexeme.mid(1, lexeme.size() - 2);
        QString out;
        out.reserve(inner.size());
        for (qsizetype i = 0; i < inner.size(); ++i) {
            if (inner[i] != u'\\') {
                out.append(inner[i]);
                continue;
            }
            // There are no bounds checks here, which relies on parseString having accepted this
            // lexeme.
            const QChar e = inner[++i];
            if (e == u'u') {
                char16_t unit = 0;
                for (int k = 1; k <= 4; ++k)
                    unit = char16_t(unit * 16 + TextUtilities::hexDigitValue(inner[i + k].unicode()));
                out.append(QChar(unit));
                i += 4;
                continue;
            }
            static constexpr std::pair<char16_t, char16_t> escapes[] = {
                {u'b', u'\b'}, {u'f', u'\f'}, {u'n', u'\n'}, {u'r', u'\r'}, {u't', u'\t'}};
            QChar decoded = e; // " \ /
            for (const auto& [letter, character] : escapes) {
                if (e == letter)
                    decoded = character;
            }
            out.append(decoded);
        }
        return out;
    }

    QStringView m_text;
    qsizetype m_pos = 0;
    bool m_tooDeep = false;
};

// UTF-16 units ordered so that comparing them orders code points: surrogates
// (D800-DFFF, i.e. code points above FFFF) sort after E000-FFFF.
inline uint32_t codePointOrder(char16_t u) {
    // Worked values: 0xD800 becomes 0xF800, 0xE000 becomes 0xD800, and 0xFFFF becomes 0xF7FF.
    // Surrogates therefore land above all other BMP units.
    if (u >= 0xD800 && u < 0xE000)
        return u + 0x2000;
    if (u >= 0xE000)
        return u - 0x800;
    return u;
}

// When one key is a prefix of the other, the shorter comes first: "a" before "ab".
bool keyLess(QStringView a, QStringView b) {
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = a[i].unicode();
        const char16_t y = b[i].unicode();
        if (x != y)
            return codePointOrder(x) < codePointOrder(y);
    }
    return a.size() < b.size();
}

QStringView sortKey(const Value::Member& m) {
    // A key without escapes is its lexeme minus the quotes, which already equals its value.
    return m.decodedKey.isNull() ? m.key.mid(1, m.key.size() - 2) : QStringView(m.decodedKey);
}

class Writer {
public:
    // A negative indent is taken as 0: each item is still on its own line, but without leading
    // spaces.
    Writer(QString& out, int indent) : m_out(out), m_indent(std::max(0, indent)) {}

    void write(const Value& value, int level) {
        switch (value.kind) {
        case Value::Kind::scalar:
            m_out.append(value.lexeme);
            return;
        case Value::Kind::array:
            if (value.items.empty()) {
                m_out.append(u"[]");
                return;
            }
            m_out.append(u'[');
            for (size_t i = 0; i < value.items.size(); ++i) {
                // With indent 2, [1,2] at level 0 becomes "[\n  1,\n  2\n]".
                m_out.append(i == 0 ? u"\n" : u",\n");
                writeIndent(level + 1);
                write(value.items[i], level + 1);
            }
            m_out.append(u'\n');
            writeIndent(level);
            m_out.append(u']');
            return;
        case Value::Kind::object: {
            if (value.members.empty()) {
                m_out.append(u"{}");
                return;
            }
            // A stable sort: members with equal keys keep their input order.
            std::vector<size_t> order(value.members.size());
            std::iota(order.begin(), order.end(), 0);
            std::stable_sort(order.begin(), order.end(), [&](size_t a, size_t b) {
                return keyLess(sortKey(value.members[a]), sortKey(value.members[b]));
            });
            m_out.append(u'{');
            for (size_t i = 0; i < order.size(); ++i) {
                const Value::Member& member = value.members[order[i]];
                m_out.append(i == 0 ? u"\n" : u",\n");
                writeIndent(level + 1);
                m_out.append(member.key);
                m_out.append(u": ");
                write(member.value, level + 1);
            }
            m_out.append(u'\n');
            writeIndent(level);
            m_out.append(u'}');
            return;
        }
        }
    }

private:
    void writeIndent(int level) {
        const qsizetype count = qsizetype(level) * m_indent;
        // Grown to twice the length needed, so deeper levels seldom refill it; left(count) takes
        // just the share needed.
        if (m_spaces.size() < count)
            m_spaces.fill(u' ', count * 2);
        m_out.append(QStringView(m_spaces).left(count));
    }

    QString& m_out;
    int m_indent;
    QString m_spaces;
};

} // namespace

// Why the text is not JSON, with the line and column where it stops being JSON.
static QString failureText(QStringView text, qsizetype position, bool tooDeep) {
    // Empty or space-only text gets its own message, with no position.
    if (text.trimmed().isEmpty())
        return QStringLiteral("The text is not valid JSON: it is empty.");
    if (tooDeep)
        return QStringLiteral("The JSON is nested more than %1 levels deep.").arg(maxDepth);
    position = std::min(position, text.size());
    const QStringView before = text.left(position);
    // The column is one-based and counts from the last line break before the failure. Example:
    // "{\n  x" fails at position 4 with lineStart 2, which gives column 3.
    const qsizetype line = TextUtilities::lineCount(before);
    const qsizetype lineStart = [&] {
        for (qsizetype i = before.size(); i > 0; --i)
            if (TextUtilities::isLineBreak(before[i - 1]))
                return i;
        return qsizetype(0);
    }();
    return QStringLiteral("The text is not valid JSON (line %1, column %2).")
        .arg(line)
        .arg(position - lineStart + 1);
}

QString format(const QString& text, int indent, QString* error) {
    if (error)
        error->clear();
    // A leading byte-order mark is not JSON, but files carry it; keep it in front.
    const qsizetype start = text.startsWith(QChar(0xFEFF)) ? 1 : 0;
    Value root;
    Parser parser(text);
    if (!parser.parseDocument(root, start)) {
        // Positions are shifted by start, so a byte-order mark does not count toward the column.
        if (error)
            *error = failureText(QStringView(text).mid(start), parser.position() - start, parser.tooDeep());
        return text;
    }
    // A lone number, string or literal is already as it should be.
    if (root.kind == Value::Kind::scalar)
        return text;
    QString out;
    // Room for half again the input's length, as indentation adds characters.
    out.reserve(text.size() + text.size() / 2);
    // Puts the byte-order mark, if any, back in front.
    out.append(QStringView(text).left(start));
    Writer(out, indent).write(root, 0);
    // The tree ends at its closing bracket, and the final line break is taken from the input
    // through TextUtilities::finalLineBreak.
    out.append(TextUtilities::finalLineBreak(text));
    return out;
}

// The same as the three-argument form, without an error message.
QString format(const QString& text, int indent) {
    return format(text, indent, nullptr);
}

} // namespace JSONFormatter
