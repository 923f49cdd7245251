/*
 * Rebuilds a text from a shared base and the first few of a shared list of splices. segments()
 * describes the result as runs of pointers into the base and into the splices' inserted strings,
 * and text() and mid() copy out of those runs, so nothing is copied until text is asked for; the
 * runs stay valid while this snapshot holds the base and the list.
 */
#include "TextSnapshot.h"

#include <algorithm>

TextSnapshot::TextSnapshot(QString whole) : m_base(std::move(whole)), m_length(m_base.size()) {}

// count is clamped to the list's size and is 0 without a list; with no splices to apply, the given
// length is replaced by the base's.
TextSnapshot::TextSnapshot(QString base, std::shared_ptr<const std::vector<TextSplice>> splices, size_t count,
                           qsizetype length, quint64 origin)
    : m_base(std::move(base)), m_splices(std::move(splices)),
      m_count(m_splices ? std::min(count, m_splices->size()) : 0), m_length(length), m_origin(origin) {
    if (m_count == 0)
        m_length = m_base.size();
}

std::vector<TextSnapshot::Segment> TextSnapshot::segments() const {
    std::vector<Segment> segments;
    if (!m_base.isEmpty())
        segments.push_back({m_base.constData(), m_base.size()});
    // The index of the segment that starts at `position`, splitting the one it falls in.
    auto splitAt = [&segments](qsizetype position) {
        qsizetype start = 0;
        for (size_t i = 0; i < segments.size(); ++i) {
            if (start == position)
                return i;
            const qsizetype end = start + segments[i].size;
            if (position < end) {
                const qsizetype head = position - start;
                const Segment tail{segments[i].data + head, segments[i].size - head};
                segments[i].size = head;
                segments.insert(segments.begin() + qsizetype(i) + 1, tail);
                return i + 1;
            }
            start = end;
        }
        // A position at the end of the text gives one past the last run, so an insert there
        // appends.
        return segments.size();
    };
    qsizetype length = m_base.size();
    for (size_t k = 0; k < m_count; ++k) {
        const TextSplice& splice = (*m_splices)[k];
        // An edit that does not fit the text is taken as far as it fits.
        const qsizetype at = std::clamp<qsizetype>(splice.at, 0, length);
        const qsizetype removed = std::clamp<qsizetype>(splice.removed, 0, length - at);
        // Example: base of 10, splice at 4 removing 2 and inserting "xy": splitAt(4) makes runs
        // 0–4 and 4–10 and returns 1, splitAt(6) splits 4–10 and returns 2, run 4–6 is erased and
        // "xy" goes in at index 1.
        const size_t first = splitAt(at);
        const size_t last = splitAt(at + removed);
        segments.erase(segments.begin() + qsizetype(first), segments.begin() + qsizetype(last));
        if (!splice.inserted.isEmpty())
            segments.insert(segments.begin() + qsizetype(first),
                            Segment{splice.inserted.constData(), splice.inserted.size()});
        length += splice.inserted.size() - removed;
    }
    return segments;
}

QString TextSnapshot::text() const {
    // With no edits the base is returned shared, without building runs.
    if (m_count == 0)
        return m_base;
    QString out;
    out.reserve(m_length);
    for (const Segment& segment : segments())
        out.append(segment.data, segment.size);
    return out;
}

QString TextSnapshot::mid(qsizetype from, qsizetype length) const {
    if (m_count == 0)
        return m_base.mid(from, length);
    // Runs that end at or before `from` are skipped, and the first one taken starts `from - start`
    // units in.
    from = std::max<qsizetype>(from, 0);
    QString out;
    qsizetype start = 0;
    for (const Segment& segment : segments()) {
        if (out.size() >= length)
            break;
        const qsizetype end = start + segment.size;
        if (end > from) {
            const qsizetype skip = std::max<qsizetype>(from - start, 0);
            const qsizetype take = std::min(segment.size - skip, length - out.size());
            out.append(segment.data + skip, take);
        }
        start = end;
    }
    return out;
}
