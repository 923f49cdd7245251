// Folding, edits, undo and redo in any order: after each step a line is hidden exactly when
// it lies strictly inside a folded region, and unfolding everything shows every line.
#include "Core/Editor/CodeFoldingManager.h"
#include "FuzzSupport.h"

#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <cstdint>

using fuzzsupport::check;

namespace {

// What the detectors number as lines are the document's blocks: other breaks become spaces.
QString withLineFeedsOnly(QString text) {
    for (QChar& c : text) {
        if (fuzzsupport::isBreakUnit(c) && c != u'\n')
            c = u' ';
    }
    return text;
}

bool visibilityIsSound(const QTextDocument& document, const CodeFoldingManager& folding) {
    const FoldableRegions folds = folding.foldedRegions();
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        const int line = block.blockNumber() + 1;
        bool inside = false;
        for (const FoldableRegion& fold : folds)
            inside = inside || (fold.startLine < line && line < fold.endLine);
        if (block.isVisible() == inside)
            return false;
    }
    return true;
}

bool everyLineVisible(const QTextDocument& document) {
    for (QTextBlock block = document.firstBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            return false;
    }
    return true;
}

const char* const insertions[] = {"\n", "{", "}", "x", "\n\n", "    ", "<a>\n", "</a>", "\n  y\n", "}\n{"};

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    // The documents' layouts measure text, which needs the fonts of a GUI application.
    fuzzsupport::application<QGuiApplication>();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 picks the language, byte 1 the number of steps; four bytes per step follow,
    // then the text.
    if (size < 2)
        return 0;
    const Language languages[] = {Language::swift, Language::python, Language::html};
    const Language language = languages[data[0] % 3];
    const size_t steps = data[1] % 24;
    if (size < 2 + steps * 4)
        return 0;
    const QString text = withLineFeedsOnly(fuzzsupport::textFrom(data, size, 2 + steps * 4));

    QTextDocument document;
    document.setDocumentLayout(new QPlainTextDocumentLayout(&document));
    document.setPlainText(text);
    CodeFoldingManager folding(&document);
    folding.detectFoldableRegions(language, document.toPlainText());

    for (size_t i = 0; i < steps; ++i) {
        const uint8_t* step = data + 2 + i * 4;
        const int length = document.characterCount() - 1;
        const int position = (step[1] | step[2] << 8) % (length + 1);
        const FoldableRegions& regions = folding.foldableRegions();
        switch (step[0] % 9) {
        case 0:
        case 1:
            if (!regions.isEmpty())
                folding.fold(regions.at(step[3] % regions.size()));
            break;
        case 2:
            if (!regions.isEmpty())
                folding.unfold(regions.at(step[3] % regions.size()));
            break;
        case 3: {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            cursor.insertText(QString::fromUtf8(insertions[step[3] % std::size(insertions)]));
            break;
        }
        case 4: {
            QTextCursor cursor(&document);
            cursor.setPosition(position);
            cursor.setPosition(std::min(position + step[3] % 24, length), QTextCursor::KeepAnchor);
            cursor.removeSelectedText();
            break;
        }
        case 5:
            document.undo();
            break;
        case 6:
            document.redo();
            break;
        case 7:
            folding.detectFoldableRegions(language, document.toPlainText());
            break;
        case 8:
            folding.foldAll();
            break;
        }
        check(visibilityIsSound(document, folding));
    }
    folding.unfoldAll();
    check(folding.foldedRegions().isEmpty() && everyLineVisible(document));
    return 0;
}
