// The file opener's path from bytes on disk to a document's text: the bytes read back
// whole, strict UTF-8 accepts exactly the valid inputs (and the text it gives writes back as
// the same bytes), a rejection says where, and the line ending shown is the first break's.
#include "FuzzSupport.h"
#include "Models/TextStatistics.h"
#include "Services/TextFiles.h"
#include "Services/TextUtilities.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <cstdint>
#include <cstdlib>
#include <unistd.h>

using fuzzsupport::check;

namespace {

QByteArray fileOpenPath;

// The first line break of `text` as the status bar names it; none for the other kinds.
std::optional<LineEnding> firstBreakKind(QStringView text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!TextUtilities::isLineBreak(text[i]))
            continue;
        if (text[i] == u'\n')
            return LineEnding::lf;
        if (text[i] == u'\r')
            return TextUtilities::lineBreakLength(text, i) == 2 ? LineEnding::crlf : LineEnding::cr;
        return std::nullopt;
    }
    return std::nullopt;
}

bool qtSeesAnError(const QByteArray& bytes) {
    QStringDecoder decoder(QStringConverter::Utf8, QStringConverter::Flag::Stateless);
    const QString decoded = decoder.decode(bytes);
    return decoder.hasError();
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    char folder[] = "/tmp/kelvo-fuzz-file-open-XXXXXX"; // mkdtemp: a private folder (0700)
    if (!::mkdtemp(folder))
        std::abort();
    fileOpenPath = QByteArray(folder) + "/input.txt";
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray input(reinterpret_cast<const char*>(data), qsizetype(size));
    {
        QFile file(QFile::decodeName(fileOpenPath));
        check(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        check(file.write(input) == input.size());
    }
    QString error;
    const std::optional<TextFiles::Contents> contents =
        TextFiles::readFile(fileOpenPath, "input.txt", &error);
    check(contents.has_value());
    check(contents->bytes == input);
    check(contents->stamp.exists && contents->stamp.size == input.size());

    const std::optional<QString> text = TextFiles::decodeStrict(contents->bytes, &error);
    const qsizetype bad = TextFiles::firstInvalidUtf8Byte(input);
    if (text) {
        check(bad == -1);
        check(text->toUtf8() == input);
        check(!qtSeesAnError(input));
        check(TextStatistics::firstLineEnding(*text) == firstBreakKind(*text));
        check(TextStatistics::lineCount(*text) == TextUtilities::lineCount(*text));
    } else {
        check(bad >= 0 && bad < input.size());
        check(error.contains(QStringLiteral("not valid UTF-8")));
        check(error.contains(QStringLiteral("byte %1 ").arg(bad + 1)));
        check(qtSeesAnError(input));
        // Everything before the reported byte is valid; the fault lies there.
        check(TextFiles::firstInvalidUtf8Byte(input.left(bad)) == -1);
    }
    return 0;
}
