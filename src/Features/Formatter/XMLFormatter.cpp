#include "XMLFormatter.h"

#include "Services/Whitespace.h"

#include <QXmlStreamReader>
#include <QXmlStreamWriter>
#include <optional>
#include <vector>

namespace XMLFormatter {

namespace {

// One token of the parsed document, kept until the whole text has been read, so
// that each element knows its content before it is written.
struct Token {
    QXmlStreamReader::TokenType type = QXmlStreamReader::NoToken;
    QString name;   // element's qualified name, processing instruction's target
    QString text;   // characters, comment, processing instruction data, DTD
    QString source; // characters: the text as written, when it spells `text` exactly
    QXmlStreamAttributes attributes;
    bool isCDATA = false;
    bool isWhitespace = false;
    // Start elements: whether the content is re-indented (element-only content)
    // or written exactly as it was (text, mixed content, xml:space="preserve").
    bool reindent = false;
};

struct ParsedDocument {
    QString declaration; // the XML declaration as written, empty when there is none
    std::vector<Token> tokens;
};

// Resolves the predefined entities and character references of a text run as
// written, with CR LF and CR read as LF the way the reader does; nothing when the
// run holds anything else.
std::optional<QString> resolveReferences(QStringView raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw[i];
        if (c == u'\r') {
            out += u'\n';
            if (i + 1 < raw.size() && raw[i + 1] == u'\n')
                ++i;
            continue;
        }
        if (c != u'&') {
            out += c;
            continue;
        }
        const qsizetype end = raw.indexOf(u';', i);
        if (end < 0)
            return std::nullopt;
        const QStringView name = raw.mid(i + 1, end - i - 1);
        static const std::pair<const char16_t*, char16_t> predefined[] = {
            {u"lt", u'<'}, {u"gt", u'>'}, {u"amp", u'&'}, {u"quot", u'"'}, {u"apos", u'\''}};
        bool known = false;
        for (const auto& [entity, character] : predefined) {
            if (name == QStringView(entity)) {
                out += QChar(character);
                known = true;
            }
        }
        if (!known) {
            bool ok = false;
            uint code = 0;
            if (name.startsWith(u"#x"))
                code = name.mid(2).toUInt(&ok, 16);
            else if (name.startsWith(u"#"))
                code = name.mid(1).toUInt(&ok, 10);
            if (!ok || code > 0x10FFFF)
                return std::nullopt;
            const char32_t codePoint = code;
            out += QString::fromUcs4(&codePoint, 1);
        }
        i = end;
    }
    return out;
}

// The text run as written in the source, with its line breaks as LF, when it
// spells exactly what the reader read; otherwise empty (the writer escapes it anew).
QString sourceSpelling(QStringView raw, const QString& text) {
    // The reader's offset after a text run lies past the "<" that ended it.
    if (raw.endsWith(u'<'))
        raw.chop(1);
    if (raw.contains(u'<') || resolveReferences(raw) != text)
        return {};
    QString source = raw.toString();
    source.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    source.replace(u'\r', u'\n');
    return source;
}

// Reads the whole document; nothing when the reader rejects it or when writing it
// again would lose something the reader does not hand over: the declarations of an
// internal DTD subset and references to entities it cannot resolve. No resolver is
// set, so no external DTD or entity is ever fetched.
std::optional<ParsedDocument> parse(const QString& text) {
    QXmlStreamReader reader(text);
    // Prefixes and xmlns attributes pass through as written.
    reader.setNamespaceProcessing(false);
    ParsedDocument document;

    struct Open {
        size_t token;
        bool hasChildren = false;
        bool hasText = false;
    };
    std::vector<Open> open;

    qint64 tokenStart = 0;
    while (!reader.atEnd()) {
        const auto type = reader.readNext();
        const qint64 tokenEnd = reader.characterOffset();
        const QStringView raw = QStringView(text).mid(tokenStart, tokenEnd - tokenStart);
        tokenStart = tokenEnd;
        Token token;
        token.type = type;
        switch (type) {
        case QXmlStreamReader::StartDocument:
            if (!reader.documentVersion().isEmpty())
                document.declaration = raw.trimmed().toString();
            continue;
        case QXmlStreamReader::EndDocument:
        case QXmlStreamReader::NoToken:
        case QXmlStreamReader::Invalid:
            continue;
        case QXmlStreamReader::DTD:
            if (!reader.entityDeclarations().isEmpty() || !reader.notationDeclarations().isEmpty() ||
                reader.text().contains(u'['))
                return std::nullopt;
            token.text = reader.text().toString();
            break;
        case QXmlStreamReader::EntityReference:
            return std::nullopt;
        case QXmlStreamReader::StartElement: {
            token.name = reader.qualifiedName().toString();
            token.attributes = reader.attributes();
            if (!open.empty())
                open.back().hasChildren = true;
            const bool preserve =
                token.attributes.value(QLatin1String("xml:space")) == QLatin1String("preserve");
            open.push_back({document.tokens.size(), false, preserve});
            break;
        }
        case QXmlStreamReader::EndElement:
            if (!open.empty()) {
                const Open& element = open.back();
                document.tokens[element.token].reindent = element.hasChildren && !element.hasText;
                open.pop_back();
            }
            break;
        case QXmlStreamReader::Characters:
            token.text = reader.text().toString();
            token.isCDATA = reader.isCDATA();
            token.isWhitespace = reader.isWhitespace() && !token.isCDATA;
            if (!token.isCDATA && !token.isWhitespace)
                token.source = sourceSpelling(raw, token.text);
            if (!open.empty() && !token.isWhitespace)
                open.back().hasText = true;
            break;
        case QXmlStreamReader::Comment:
            token.text = reader.text().toString();
            if (!open.empty())
                open.back().hasChildren = true;
            break;
        case QXmlStreamReader::ProcessingInstruction:
            token.name = reader.processingInstructionTarget().toString();
            token.text = reader.processingInstructionData().toString();
            if (!open.empty())
                open.back().hasChildren = true;
            break;
        }
        document.tokens.push_back(std::move(token));
    }
    if (reader.hasError())
        return std::nullopt;
    return document;
}

QString write(const ParsedDocument& document, int indent) {
    QString body;
    QXmlStreamWriter writer(&body);
    writer.setAutoFormatting(true);
    writer.setAutoFormattingIndent(indent);

    // Whether each open element's content is re-indented; the top level always is.
    std::vector<bool> reindent{true};
    for (const Token& token : document.tokens) {
        switch (token.type) {
        case QXmlStreamReader::DTD:
            writer.writeDTD(token.text);
            break;
        case QXmlStreamReader::StartElement:
            writer.writeStartElement(token.name);
            writer.writeAttributes(token.attributes);
            reindent.push_back(reindent.back() && token.reindent);
            writer.setAutoFormatting(reindent.back());
            break;
        case QXmlStreamReader::EndElement:
            writer.writeEndElement();
            if (reindent.size() > 1)
                reindent.pop_back();
            writer.setAutoFormatting(reindent.back());
            break;
        case QXmlStreamReader::Characters:
            if (token.isWhitespace && reindent.back())
                break; // layout between tags, replaced by the new indentation
            if (token.isCDATA) {
                writer.writeCDATA(token.text);
            } else if (!token.source.isEmpty()) {
                // Keep the text's own spelling of quotes and references: the writer
                // closes the open start tag, then the text goes in unchanged.
                writer.writeCharacters(QString());
                body += token.source;
            } else {
                writer.writeCharacters(token.text);
            }
            break;
        case QXmlStreamReader::Comment:
            writer.writeComment(token.text);
            break;
        case QXmlStreamReader::ProcessingInstruction:
            writer.writeProcessingInstruction(token.name, token.text);
            break;
        default:
            break;
        }
    }

    if (document.declaration.isEmpty())
        return QStringView(body).trimmed().toString();
    return document.declaration + u'\n' + QStringView(body).trimmed().toString();
}

QStringView trimSpacesAndTabs(QStringView s) {
    return Whitespace::trimmed(s, Whitespace::isSpaceOrTab);
}

} // namespace

QString format(const QString& text, int indent) {
    const std::optional<ParsedDocument> document = parse(text);
    if (!document)
        return basicFormat(text, indent);
    return write(*document, std::max(0, indent));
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
