// A text loaded into an editor document a part at a time reads back as the text all along
// (what saving writes), counts its lines as the whole text does, and ends as a load in one
// go leaves the document, whatever its mix of line breaks; an edit made while it loads is
// kept, and the rest of the text follows it.
#include "Core/Editor/LineBreakBridge.h"
#include "Core/Editor/TextMirror.h"
#include "FuzzSupport.h"

#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>

using fuzzsupport::check;

namespace {

struct Mirrored {
    Mirrored() {
        document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
        mirror.setSplitsLongLines(true);
    }
    QTextDocument document;
    TextMirror mirror{&document};
};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The documents' layouts measure text, which needs the fonts of a GUI application.
    fuzzsupport::application<QGuiApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 is the first part's size, byte 1 that of the others, byte 2 says whether an
    // edit comes while loading; the rest is the text.
    if (size < 3)
        return 0;
    const qsizetype firstPart = data[0] % 64 + 1;
    const qsizetype part = data[1] % 64 + 1;
    const bool edit = data[2] % 2 == 1;
    const QString text = fuzzsupport::textFrom(data, size, 3);

    Mirrored whole;
    whole.mirror.load(text);
    Mirrored parts;
    parts.mirror.load(text, firstPart);
    QString expected = text;
    if (edit && parts.mirror.isLoading()) {
        QTextCursor cursor(&parts.document);
        cursor.insertText(QStringLiteral("x"));
        expected.prepend(u'x');
    }
    do {
        check(parts.mirror.text() == expected);
        check(parts.mirror.lineCount() == whole.mirror.lineCount());
    } while (!parts.mirror.loadMore(part));
    check(!parts.mirror.isLoading());
    check(parts.mirror.text() == expected);
    check(LineBreakBridge::text(parts.document) == expected);
    check(parts.mirror.lineCount() == whole.mirror.lineCount());
    if (expected == text) {
        check(parts.document.toRawText() == whole.document.toRawText());
        check(parts.mirror.breakKinds() == whole.mirror.breakKinds());
    }
    return 0;
}
