/*
 * Builds the gutter's rows by walking the view's blocks from the first visible one, placing each
 * shown line's first visual row in gutter coordinates. When the text mirror reports piece breaks,
 * blocks that continue a line share its number and only the first of them shows it.
 */
#include "GutterRows.h"

#include "EditorTextView.h"
#include "LineBreakBridge.h"
#include "TextMirror.h"

#include <QTextBlock>
#include <QTextLayout>

namespace GutterRows {

QList<GutterGeometry::Row> visibleRows(const EditorTextView& view, const QWidget& gutter) {
    QList<GutterGeometry::Row> rows;
    if (!view.document())
        return rows;
    // Rows are placed where the text view shows their lines.
    const int viewportTop = gutter.mapFromGlobal(view.viewport()->mapToGlobal(QPoint(0, 0))).y();
    const int height = view.viewport()->height();
    QPointF offset = view.contentOffset();
    const TextMirror* mirror = TextMirror::of(view.document());
    const bool pieces = mirror && mirror->pieceBreakCount() > 0;
    const QTextBlock firstBlock = view.firstVisibleBlock();
    // Holds the 0-based user line of the current block; the row shows number + 1.
    int number = pieces ? mirror->lineOfBlock(firstBlock.blockNumber()) : 0;
    for (QTextBlock block = firstBlock; block.isValid(); block = block.next()) {
        const bool continues = pieces && LineBreakBridge::continuesLine(block);
        // This runs before the visibility check, so folded blocks still advance the user line
        // count.
        if (pieces && !continues && block != firstBlock)
            ++number;
        if (!block.isVisible())
            continue;
        // The empty line after a final line break (or of an empty text) holds no character:
        // it is no numbered line.
        if (block.length() == 1 && !block.next().isValid())
            break;
        const QRectF rect = view.blockBoundingRect(block).translated(offset);
        if (rect.top() > height)
            break;
        // Accumulating each visible block's height places the next block's rectangle directly
        // below this one.
        offset.ry() += rect.height();
        const QTextLayout* layout = block.layout();
        double rowHeight = rect.height();
        double rowTop = rect.top();
        if (layout && layout->lineCount() > 0) {
            const QTextLine first = layout->lineAt(0);
            // A wrapped block's row is its first visual line, with that line's own top and height
            // rather than the whole block's.
            rowTop = rect.top() + layout->position().y() + first.y();
            rowHeight = first.height();
        }
        const int line = block.blockNumber() + 1;
        // Without pieces the number is -1, so the row shows its block line.
        rows.append({line, rowTop + viewportTop, rowHeight, pieces ? (continues ? 0 : number + 1) : -1});
    }
    return rows;
}

} // namespace GutterRows
