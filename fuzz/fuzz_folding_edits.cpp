// Folding, edits, undo and redo in any order: after each step every fold that no edit
// touched is still folded, on the lines it moved to; a line is hidden exactly when it lies
// strictly inside a folded region; and unfolding everything shows every line.
#include "Core/Editor/CodeFoldingManager.h"
#include "FuzzSupport.h"

#include <QGuiApplication>
#include <QPlainTextDocumentLayout>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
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

// The folds that must stand, followed through the document's own reports of its changes:
// a fold whose lines a change did not touch keeps folding them, moved by the lines the
// change added or removed above it. A fold a change touched may stay or go.
struct ExpectedFolds {
    QString text; // the document's text before the change being reported
    QList<std::pair<int, int>> folds;

    // The position of the start of 1-based line `line` in `text`, and of its end (its break).
    static qsizetype lineStart(const QString& text, int line) {
        qsizetype position = 0;
        for (int i = 1; i < line; ++i) {
            position = text.indexOf(u'\n', position);
            if (position < 0)
                return text.size();
            ++position;
        }
        return position;
    }
    static qsizetype lineEnd(const QString& text, int line) {
        const qsizetype end = text.indexOf(u'\n', lineStart(text, line));
        return end < 0 ? text.size() : end;
    }

    void changed(const QString& now, int position, int removed, int added) {
        const int linesBefore = int(text.mid(position, removed).count(u'\n'));
        const int linesAfter = int(now.mid(position, added).count(u'\n'));
        QList<std::pair<int, int>> kept;
        for (const auto& [start, end] : std::as_const(folds)) {
            if (position + removed < lineStart(text, start)) // wholly above the fold
                kept.append({start + linesAfter - linesBefore, end + linesAfter - linesBefore});
            else if (position > lineEnd(text, end)) // wholly below it
                kept.append({start, end});
        }
        folds = kept;
        text = now;
    }
    void forget(int start) {
        folds.removeIf([start](const std::pair<int, int>& f) { return f.first == start; });
    }
};

bool expectedFoldsStand(const ExpectedFolds& expected, const CodeFoldingManager& folding) {
    const FoldableRegions folds = folding.foldedRegions();
    for (const std::pair<int, int>& fold : expected.folds) {
        const bool found = std::any_of(folds.begin(), folds.end(), [&fold](const FoldableRegion& f) {
            return f.startLine == fold.first && f.endLine == fold.second;
        });
        if (!found)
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
    ExpectedFolds expected{document.toPlainText(), {}};
    QObject::connect(&document, &QTextDocument::contentsChange, [&](int position, int removed, int added) {
        expected.changed(document.toPlainText(), position, removed, added);
    });

    for (size_t i = 0; i < steps; ++i) {
        const uint8_t* step = data + 2 + i * 4;
        const int length = document.characterCount() - 1;
        const int position = (step[1] | step[2] << 8) % (length + 1);
        const FoldableRegions& regions = folding.foldableRegions();
        switch (step[0] % 9) {
        case 0:
        case 1:
            if (!regions.isEmpty()) {
                const FoldableRegion region = regions.at(step[3] % regions.size());
                // A region whose lines are there and hide one folds, unless a fold starts on its line.
                const bool starts = folding.foldedRegionStartLines().contains(region.startLine);
                folding.fold(region);
                if (!starts && region.endLine - region.startLine >= 2 &&
                    region.endLine <= document.blockCount())
                    expected.folds.append({region.startLine, region.endLine});
            }
            break;
        case 2:
            if (!regions.isEmpty()) {
                const FoldableRegion region = regions.at(step[3] % regions.size());
                folding.unfold(region);
                expected.forget(region.startLine);
            }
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
        case 7: {
            folding.detectFoldableRegions(language, document.toPlainText());
            // A fold stays while its first line opens a region, and takes that region's end.
            QList<std::pair<int, int>> kept;
            for (const auto& [start, end] : std::as_const(expected.folds)) {
                for (const FoldableRegion& region : folding.foldableRegions()) {
                    if (region.startLine == start) {
                        kept.append({start, region.endLine});
                        break;
                    }
                }
            }
            expected.folds = kept;
            break;
        }
        case 8:
            folding.foldAll();
            break;
        }
        check(visibilityIsSound(document, folding));
        check(expectedFoldsStand(expected, folding));
    }
    folding.unfoldAll();
    check(folding.foldedRegions().isEmpty() && everyLineVisible(document));
    return 0;
}
