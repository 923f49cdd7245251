#include "PaintedRangeLayers.h"

#include <algorithm>

PaintedRangeLayers* PaintedRangeLayers::find(const EditorTextView& view) {
    return view.findChild<PaintedRangeLayers*>(QString(), Qt::FindDirectChildrenOnly);
}

void PaintedRangeLayers::set(EditorTextView& view, Layer layer, QList<Range> ranges, const QColor& color) {
    PaintedRangeLayers* layers = find(view);
    if (!layers) {
        if (ranges.isEmpty())
            return;
        layers = new PaintedRangeLayers(&view);
    }
    QList<Range>& mine = layers->m_layers.at(size_t(layer));
    if (mine.isEmpty() && ranges.isEmpty())
        return;
    // The list handed over becomes the layer: a list that is already as it should be (its
    // colour set, no empty range, in order) is shared, not copied.
    const auto byPosition = [](const Range& a, const Range& b) { return a.position < b.position; };
    const bool ready = std::all_of(ranges.cbegin(), ranges.cend(),
                                   [&](const Range& r) { return r.length > 0 && r.color == color; }) &&
                       std::is_sorted(ranges.cbegin(), ranges.cend(), byPosition);
    if (!ready) {
        ranges.removeIf([](const Range& range) { return range.length <= 0; });
        for (Range& range : ranges)
            range.color = color;
        std::sort(ranges.begin(), ranges.end(), byPosition);
    }
    mine = std::move(ranges);
    view.setPaintedRanges(layers->merged(), QColor());
}

QList<PaintedRangeLayers::Range> PaintedRangeLayers::of(const EditorTextView& view, Layer layer) {
    const PaintedRangeLayers* layers = find(view);
    return layers ? layers->m_layers.at(size_t(layer)) : QList<Range>{};
}

QList<PaintedRangeLayers::Range> PaintedRangeLayers::merged() const {
    // The view finds a block's ranges by a binary search over their ends, which needs ranges
    // that do not overlap: a later layer cuts its ranges out of what lies below it.
    QList<Range> result;
    for (const QList<Range>& layer : m_layers) {
        if (layer.isEmpty())
            continue;
        if (result.isEmpty()) {
            result = layer;
            continue;
        }
        QList<Range> cut;
        cut.reserve(result.size() + 2 * layer.size());
        for (const Range& below : result) {
            int from = below.position;
            const int end = below.position + below.length;
            const auto first =
                std::lower_bound(layer.cbegin(), layer.cend(), from,
                                 [](const Range& r, int at) { return r.position + r.length <= at; });
            for (auto it = first; it != layer.cend() && it->position < end && from < end; ++it) {
                if (it->position > from)
                    cut.append({from, it->position - from, below.color});
                from = std::max(from, it->position + it->length);
            }
            if (from < end)
                cut.append({from, end - from, below.color});
        }
        cut.append(layer);
        std::sort(cut.begin(), cut.end(),
                  [](const Range& a, const Range& b) { return a.position < b.position; });
        result = std::move(cut);
    }
    return result;
}
