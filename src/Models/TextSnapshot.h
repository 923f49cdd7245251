#pragma once

#include <QString>
#include <memory>
#include <vector>

// One edit of a text: `removed` characters at `at` made way for `inserted`.
struct TextSplice {
    qsizetype at = 0;
    qsizetype removed = 0;
    QString inserted;
};

// A text as it was at one moment, cheap to take and safe to read on any thread: a whole
// text that is shared, not copied, and the edits made to it since (usually a few), which
// text() applies. So the window's thread can hand a long text that is being typed into to
// a worker without copying it.
class TextSnapshot {
public:
    TextSnapshot() = default;
    // A whole text, no edits.
    explicit TextSnapshot(QString whole);
    // `base` with the first `count` of `splices` applied in order; `length` is the result's.
    // `origin` says what `base` was to whoever made the snapshot (see origin()).
    TextSnapshot(QString base, std::shared_ptr<const std::vector<TextSplice>> splices, size_t count,
                 qsizetype length, quint64 origin);

    qsizetype size() const { return m_length; }
    bool isEmpty() const { return m_length == 0; }
    // Whether text() is the shared whole text itself (no copy).
    bool isWhole() const { return m_count == 0; }
    // The text (made anew, once per call, when edits are to be applied).
    QString text() const;
    // `length` characters from `from` (clamped to the text).
    QString mid(qsizetype from, qsizetype length) const;

    const QString& base() const { return m_base; }
    size_t spliceCount() const { return m_count; }
    quint64 origin() const { return m_origin; }

private:
    struct Segment {
        const QChar* data;
        qsizetype size;
    };
    // The text as runs of characters of the base and of the edits, in order.
    std::vector<Segment> segments() const;

    QString m_base;
    std::shared_ptr<const std::vector<TextSplice>> m_splices;
    size_t m_count = 0;
    qsizetype m_length = 0;
    quint64 m_origin = 0;
};
