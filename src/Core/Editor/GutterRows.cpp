#include "GutterRows.h"

#include "EditorTextView.h"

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
    for (QTextBlock block = view.firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue;
        const QRectF rect = view.blockBoundingRect(block).translated(offset);
        if (rect.top() > height)
            break;
        offset.ry() += rect.height();
        const QTextLayout* layout = block.layout();
        double rowHeight = rect.height();
        double rowTop = rect.top();
        if (layout && layout->lineCount() > 0) {
            const QTextLine first = layout->lineAt(0);
            rowTop = rect.top() + layout->position().y() + first.y();
            rowHeight = first.height();
        }
        rows.append({block.blockNumber() + 1, rowTop + viewportTop, rowHeight});
    }
    return rows;
}

} // namespace GutterRows
