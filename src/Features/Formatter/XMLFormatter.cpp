#include "XMLFormatter.h"

#include "Services/TextUtilities.h"
#include "Services/Whitespace.h"

#include <QXmlStreamReader>
#include <algorithm>
#include <memory>
#include <optional>
#include <vector>

namespace XMLFormatter {

namespace {

// Whether the reader accepts the text as one well-formed document. Nothing is loaded: no
// resolver is set, so no external DTD or entity is ever fetched, and the text is only
// checked, never written from what the reader made of it.
bool isWellFormed(const QString& text, QString* error) {
    QXmlStreamReader reader(text);
    // Prefixes and xmlns attributes are not checked against their declarations.
    reader.setNamespaceProcessing(false);
    while (!reader.atEnd())
        reader.readNext();
    if (!reader.hasError())
        return true;
    if (error)
        *error = QStringLiteral("The text is not well-formed XML: %1 (line %2, column %3).")
                     .arg(reader.errorString())
                     .arg(reader.lineNumber())
                     .arg(reader.columnNumber());
    return false;
}

// One piece of the source: markup or a text run, as a range of the text.
struct Node {
    enum class Kind { text, startTag, emptyTag, endTag, other };
    Kind kind = Kind::text;
    qsizetype start = 0;
    qsizetype end = 0;
};

// Splits a well-formed document into markup and text runs, where each piece ends.
class Lexer {
public:
    explicit Lexer(QStringView text) : m_text(text) {}

    std::optional<std::vector<Node>> nodes() {
        std::vector<Node> nodes;
        qsizetype i = 0;
        const qsizetype n = m_text.size();
        while (i < n) {
            Node node;
            node.start = i;
            if (m_text[i] != u'<') {
                const qsizetype next = m_text.indexOf(u'<', i);
                node.end = next < 0 ? n : next;
            } else if (m_text.mid(i).startsWith(u"<!--")) {
                node.kind = Node::Kind::other;
                node.end = after(u"-->", i + 4);
            } else if (m_text.mid(i).startsWith(u"<![CDATA[")) {
                node.kind = Node::Kind::other;
                node.end = after(u"]]>", i + 9);
            } else if (m_text.mid(i).startsWith(u"<?")) {
                node.kind = Node::Kind::other;
                node.end = after(u"?>", i + 2);
            } else if (m_text.mid(i).startsWith(u"<!")) {
                node.kind = Node::Kind::other;
                node.end = doctypeEnd(i + 2);
            } else {
                node.end = tagEnd(i + 1);
                if (node.end > 0)
                    node.kind = m_text[i + 1] == u'/'          ? Node::Kind::endTag
                                : m_text[node.end - 2] == u'/' ? Node::Kind::emptyTag
                                                               : Node::Kind::startTag;
            }
            if (node.end <= i)
                return std::nullopt;
            nodes.push_back(node);
            i = node.end;
        }
        return nodes;
    }

private:
    // Just past `marker` found from `from`; 0 when it is missing.
    qsizetype after(QStringView marker, qsizetype from) const {
        const qsizetype at = m_text.indexOf(marker, from);
        return at < 0 ? 0 : at + marker.size();
    }

    qsizetype pastQuoted(qsizetype i) const {
        const qsizetype close = m_text.indexOf(m_text[i], i + 1);
        return close < 0 ? m_text.size() : close + 1;
    }

    // A tag ends at the first ">" outside its attribute values.
    qsizetype tagEnd(qsizetype i) const {
        while (i < m_text.size()) {
            const QChar c = m_text[i];
            if (c == u'"' || c == u'\'')
                i = pastQuoted(i);
            else if (c == u'>')
                return i + 1;
            else
                ++i;
        }
        return 0;
    }

    // A DOCTYPE ends at the first ">" outside its literals and its internal subset, whose
    // declarations, comments and instructions may hold ">" and "]".
    qsizetype doctypeEnd(qsizetype i) const {
        bool inSubset = false;
        while (i < m_text.size()) {
            const QChar c = m_text[i];
            const QStringView rest = m_text.mid(i);
            if (c == u'"' || c == u'\'')
                i = pastQuoted(i);
            else if (inSubset && rest.startsWith(u"<!--"))
                i = after(u"-->", i + 4);
            else if (inSubset && rest.startsWith(u"<?"))
                i = after(u"?>", i + 2);
            else if (c == u'[' && !inSubset)
                inSubset = true, ++i;
            else if (c == u']' && inSubset)
                inSubset = false, ++i;
            else if (c == u'>' && !inSubset)
                return i + 1;
            else
                ++i;
            if (i == 0)
                return 0;
        }
        return 0;
    }

    QStringView m_text;
};

struct Element;
// A node of the document tree: one piece of markup or text, or an element with its content.
struct TreeNode {
    Node node;
    std::unique_ptr<Element> element; // for a start tag: the element it opens
};

struct Element {
    Node startTag;
    Node endTag;
    std::vector<TreeNode> content;
};

bool isBlank(QStringView text) {
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            return false;
    return true;
}

// Elements nested deeper than this are not laid out: the layout walks the tree recursively,
// and each level adds its indentation to every line inside it.
constexpr int maxXmlDepth = 1000;

// How deeply the document's elements nest, counted without building anything.
qsizetype nestingDepth(const std::vector<Node>& nodes) {
    qsizetype depth = 0;
    qsizetype deepest = 0;
    for (const Node& node : nodes) {
        if (node.kind == Node::Kind::startTag)
            deepest = std::max(deepest, ++depth);
        else if (node.kind == Node::Kind::endTag && depth > 0)
            --depth;
    }
    return deepest;
}

// Builds the tree of nested elements; nothing when the tags do not nest.
std::optional<std::vector<TreeNode>> buildTree(const std::vector<Node>& nodes) {
    std::vector<TreeNode> top;
    std::vector<Element*> open;
    for (const Node& node : nodes) {
        std::vector<TreeNode>& into = open.empty() ? top : open.back()->content;
        if (node.kind == Node::Kind::endTag) {
            if (open.empty())
                return std::nullopt;
            open.back()->endTag = node;
            open.pop_back();
            continue;
        }
        TreeNode child{node, nullptr};
        if (node.kind == Node::Kind::startTag) {
            child.element = std::make_unique<Element>();
            child.element->startTag = node;
        }
        into.push_back(std::move(child));
        if (node.kind == Node::Kind::startTag)
            open.push_back(into.back().element.get());
    }
    if (!open.empty())
        return std::nullopt;
    return top;
}

// The first line break in `text` (CR LF as one), or an empty view.
QStringView firstLineBreak(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (text[i] == u'\n')
            return text.mid(i, 1);
        if (text[i] == u'\r')
            return text.mid(i, i + 1 < text.size() && text[i + 1] == u'\n' ? 2 : 1);
    }
    return {};
}

class Layout {
public:
    Layout(QStringView text, int indent) : m_text(text), m_unit(std::max(0, indent), u' ') {}

    // The document's break between nodes: that of its first break in the layout that is laid
    // out anew, else of its first break in text (never one inside a comment, CDATA section,
    // instruction or tag), else LF. What formatting writes between nodes is then the first
    // layout break of the result, so formatting again picks the same break.
    QString write(const std::vector<TreeNode>& top, const std::vector<Node>& nodes) {
        QStringView lineBreak = firstLayoutBreak(top);
        for (const Node& node : nodes) {
            if (!lineBreak.isEmpty())
                break;
            if (node.kind == Node::Kind::text)
                lineBreak = firstLineBreak(sourceOf(node));
        }
        m_break = lineBreak.isEmpty() ? QStringLiteral("\n") : lineBreak.toString();
        return write(top);
    }

private:
    // The first break in blank text that is laid out anew: between the top-level pieces and in
    // the elements that are reindented.
    QStringView firstLayoutBreak(const std::vector<TreeNode>& content) const {
        for (const TreeNode& node : content) {
            if (node.node.kind == Node::Kind::text) {
                const QStringView source = sourceOf(node.node);
                if (isBlank(source) && !firstLineBreak(source).isEmpty())
                    return firstLineBreak(source);
            } else if (node.element && isReindented(*node.element)) {
                const QStringView inside = firstLayoutBreak(node.element->content);
                if (!inside.isEmpty())
                    return inside;
            }
        }
        return {};
    }

    QString write(const std::vector<TreeNode>& top) {
        bool first = true;
        for (const TreeNode& node : top) {
            const QStringView source = sourceOf(node.node);
            // Between the top-level pieces there is only layout; a byte-order mark stays in front.
            if (node.node.kind == Node::Kind::text && isBlank(source))
                continue;
            if (!first && node.node.kind != Node::Kind::text)
                m_out += m_break;
            write(node, 0);
            first = node.node.kind == Node::Kind::text;
        }
        return m_out;
    }

    QStringView sourceOf(const Node& node) const { return m_text.mid(node.start, node.end - node.start); }

    // Only content made of elements, comments and instructions with blank text between them
    // is laid out anew: text, CDATA, references and xml:space="preserve" keep the element
    // exactly as written, so no text of the document changes.
    bool isReindented(const Element& element) const {
        if (sourceOf(element.startTag).contains(QLatin1String("xml:space")))
            return false;
        bool hasMarkup = false;
        for (const TreeNode& child : element.content) {
            const QStringView source = sourceOf(child.node);
            if (child.node.kind == Node::Kind::text) {
                if (!isBlank(source))
                    return false;
            } else if (source.startsWith(u"<![CDATA[")) {
                return false;
            } else {
                hasMarkup = true;
            }
        }
        return hasMarkup;
    }

    void write(const TreeNode& node, int depth) {
        if (!node.element) {
            m_out += sourceOf(node.node);
            return;
        }
        const Element& element = *node.element;
        if (!isReindented(element)) {
            m_out += m_text.mid(element.startTag.start, element.endTag.end - element.startTag.start);
            return;
        }
        m_out += sourceOf(element.startTag);
        for (const TreeNode& child : element.content) {
            if (child.node.kind == Node::Kind::text)
                continue; // blank: replaced by the new indentation
            newLine(depth + 1);
            write(child, depth + 1);
        }
        newLine(depth);
        m_out += sourceOf(element.endTag);
    }

    void newLine(int depth) {
        m_out += m_break;
        for (int i = 0; i < depth; ++i)
            m_out += m_unit;
    }

    QStringView m_text;
    QString m_unit;
    QString m_break;
    QString m_out;
};

QStringView trimSpacesAndTabs(QStringView s) {
    return Whitespace::trimmed(s, Whitespace::isSpaceOrTab);
}

} // namespace

QString format(const QString& text, int indent, QString* error) {
    if (error)
        error->clear();
    if (!isWellFormed(text, error))
        return text;
    std::optional<std::vector<TreeNode>> tree;
    const std::optional<std::vector<Node>> nodes = Lexer(text).nodes();
    if (nodes) {
        if (nestingDepth(*nodes) > maxXmlDepth) {
            if (error)
                *error = QStringLiteral("The XML is nested more than %1 levels deep.").arg(maxXmlDepth);
            return text;
        }
        tree = buildTree(*nodes);
    }
    if (!tree) {
        if (error)
            *error = QStringLiteral("The XML could not be laid out.");
        return text;
    }
    QString out = Layout(text, indent).write(*tree, *nodes);
    out += TextUtilities::finalLineBreak(text);
    return out;
}

QString format(const QString& text, int indent) {
    return format(text, indent, nullptr);
}

QString basicFormat(const QString& text, int indent) {
    const QString unit(std::max(0, indent), u' ');
    QString output;
    QString pending;
    int depth = 0;

    const auto writeLine = [&](QStringView line, bool lineFeed) {
        for (int i = 0; i < depth; ++i)
            output += unit;
        output += line;
        if (lineFeed)
            output += u'\n';
    };

    for (const QChar c : text) {
        if (c == u'<') {
            const QStringView run = trimSpacesAndTabs(pending);
            if (!run.isEmpty())
                writeLine(run, true);
            pending = QStringLiteral("<");
        } else if (c == u'>') {
            pending += u'>';
            const QStringView tag = trimSpacesAndTabs(pending);
            const bool closing = tag.startsWith(u"</");
            if (closing && depth > 0)
                --depth;
            writeLine(tag, true);
            if (!closing && !tag.endsWith(u"/>") && !tag.startsWith(u"<?") && !tag.startsWith(u"<!"))
                ++depth;
            pending.clear();
        } else if (c == u'\n' || c == u'\r') {
            // Line breaks are dropped, not turned into spaces.
        } else {
            pending += c;
        }
    }
    const QStringView rest = trimSpacesAndTabs(pending);
    if (!rest.isEmpty())
        writeLine(rest, false);
    return Whitespace::trimmed(output, Whitespace::isSpaceTabOrLineBreak).toString();
}

} // namespace XMLFormatter
