#pragma once

#include "Core/Editor/EditorTextView.h"

#include <QColor>
#include <QList>
#include <QObject>
#include <array>

// Several parts paint ranges over one text view (the other hits of a selection, the bracket
// matching the one before the caret), and the view holds a single list: each part sets only
// its own layer here, and the view gets every layer in its own colour. Where two layers meet,
// the later one shows, so the painted ranges never overlap.
class PaintedRangeLayers : public QObject {
    Q_OBJECT
public:
    using Range = EditorTextView::PaintedRange;
    enum class Layer { occurrences, matchingBracket };

    static void set(EditorTextView& view, Layer layer, QList<Range> ranges, const QColor& color);
    static QList<Range> of(const EditorTextView& view, Layer layer);

private:
    explicit PaintedRangeLayers(EditorTextView* view) : QObject(view) {}
    static PaintedRangeLayers* find(const EditorTextView& view);
    QList<Range> merged() const;

    std::array<QList<Range>, 2> m_layers;
};
