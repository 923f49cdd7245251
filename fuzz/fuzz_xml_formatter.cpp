// The XML formatter and its fallback re-indenter must never crash, whatever the text. The
// formatter also keeps its promises: text it cannot format comes back unchanged with a
// reason; anything else changes only in blank layout, reads back as the same document
// (every text, CDATA section, comment, instruction and attribute), and settles after one pass.
#include "Features/Formatter/XMLFormatter.h"
#include "FuzzSupport.h"

#include <QString>
#include <QStringList>
#include <QXmlStreamReader>
#include <cstdint>
#include <cstdlib>

namespace {

QString withoutBlanks(const QString& text) {
    QString out;
    out.reserve(text.size());
    for (const QChar c : text)
        if (c != u' ' && c != u'\t' && c != u'\n' && c != u'\r')
            out += c;
    return out;
}

// What a reader makes of the document, without the blank text between tags.
QStringList readBack(const QString& text) {
    QXmlStreamReader reader(text);
    reader.setNamespaceProcessing(false);
    QStringList tokens;
    while (!reader.atEnd()) {
        const auto type = reader.readNext();
        if (type == QXmlStreamReader::Characters && reader.isWhitespace() && !reader.isCDATA())
            continue;
        // The reader hands the DOCTYPE's text over with the blanks before it, which are layout.
        const QString text =
            type == QXmlStreamReader::DTD ? reader.text().toString().trimmed() : reader.text().toString();
        QString token = QString::number(int(type)) + u'|' + reader.qualifiedName().toString() + u'|' + text +
                        u'|' + reader.processingInstructionTarget().toString() + u'|' +
                        reader.processingInstructionData().toString();
        for (const QXmlStreamAttribute& attribute : reader.attributes())
            token += u'|' + attribute.qualifiedName().toString() + u'=' + attribute.value().toString();
        tokens << token;
    }
    if (reader.hasError())
        tokens << QStringLiteral("error");
    return tokens;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    const int indent = data[0] % 5;
    const QString text = fuzzsupport::textFrom(data, size, 1);
    QString error;
    const QString formatted = XMLFormatter::format(text, indent, &error);
    (void)XMLFormatter::basicFormat(text, indent);
    if (!error.isEmpty()) {
        if (formatted != text)
            std::abort(); // refused text must stay as it was
        return 0;
    }
    if (withoutBlanks(formatted) != withoutBlanks(text))
        std::abort(); // only layout may change
    if (readBack(formatted) != readBack(text))
        std::abort(); // the same document, read back
    if (XMLFormatter::format(formatted, indent) != formatted)
        std::abort(); // formatting a formatted document changes nothing
    return 0;
}
