#include "EditorDocumentLayout.h"

#include <algorithm>

void EditorDocumentLayout::documentChanged(int from, int, int charsAdded) {
    // The changed blocks are those of the new text [from, from + charsAdded); a removal
    // without new text still changed the block at `from`.
    QPlainTextDocumentLayout::documentChanged(from, 0, std::max(charsAdded, 1));
}
