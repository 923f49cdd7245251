#pragma once

#include "GutterGeometry.h"

#include <QList>

class EditorTextView;
class QWidget;

namespace GutterRows {

// The first visual row of every visible logical line of `view` that holds a character or a
// line break (folded lines take none, nor does the empty line after a final line break), in
// the coordinates of `gutter`, so a gutter beside the text lines its rows up with the lines.
QList<GutterGeometry::Row> visibleRows(const EditorTextView& view, const QWidget& gutter);

} // namespace GutterRows
