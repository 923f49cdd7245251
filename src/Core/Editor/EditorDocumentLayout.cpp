/*
 * Passes changes on to the plain-text layout as new text only, and counts work done on the
 * window's thread. The two counters are file-level and shared by every layout. blockBoundingRect
 * counts blocks that have no lines yet. documentChanged counts the blocks a change covers, then
 * forwards (from, 0, added).
 */
#include "EditorDocumentLayout.h"

#include <QCoreApplication>
#include <QTextBlock>
#include <QTextLayout>
#include <QThread>
#include <algorithm>

namespace {

qint64 touched = 0;
qint64 laidOut = 0;

// The counters are plain integers, so only the application object's thread updates them; other
// threads, or no application at all, leave them unchanged.
bool onWindowThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

} // namespace

qint64 EditorDocumentLayout::blocksTouched() {
    return touched;
}

qint64 EditorDocumentLayout::blocksLaidOut() {
    return laidOut;
}

QRectF EditorDocumentLayout::blockBoundingRect(const QTextBlock& block) const {
    // A valid, visible block whose layout holds no lines has not been laid out yet, so asking for
    // its rectangle counts as laying it out.
    if (onWindowThread() && block.isValid() && block.isVisible() && block.layout()->lineCount() == 0)
        ++laidOut;
    return QPlainTextDocumentLayout::blockBoundingRect(block);
}

void EditorDocumentLayout::documentChanged(int from, int, int charsAdded) {
    // The changed blocks are those of the new text [from, from + charsAdded); a removal
    // without new text still changed the block at `from`.
    const int added = std::max(charsAdded, 1);
    if (onWindowThread()) {
        const QTextDocument* text = document();
        const int first = text->findBlock(from).blockNumber();
        const int last = text->findBlock(from + added - 1).blockNumber();
        // findBlock gives block number -1 past the text: an invalid first block counts every
        // block, an invalid last block counts through the final one; from 10 with nothing added
        // covers one block.
        touched += first < 0 ? text->blockCount() : (last < 0 ? text->blockCount() - 1 : last) - first + 1;
    }
    // Removed length passed as 0, so the base layout takes only [from, from + added) as changed.
    QPlainTextDocumentLayout::documentChanged(from, 0, added);
}
