#pragma once

#include "Core/Editor/LineBreakBridge.h"
#include "Core/Editor/MatchHighlights.h"
#include "Core/Find/FindMatcher.h"

#include <QObject>
#include <QString>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace Find {

// The text a search runs over, taken from the editor at one moment.
struct Snapshot {
    QString text;                       // the user's text, every line with its own break
    std::vector<LineBreakKind> kinds;   // its breaks; may stay empty when none is CR LF or a piece
    std::vector<qsizetype> pieceBreaks; // where the pieces of its long lines meet
    // Breaks and pieces not given but worked out from the text as the editor splits it (a
    // text still loading into the editor), on the searching thread.
    bool breaksFromText = false;
    bool splitsLongLines = false;
    quint64 revision = 0; // the editor's text revision it was taken at
};

// Every match of `matcher` in `snapshot`, in text order and in document positions, handed
// over in batches. Stops early (returns false) once `cancelled` is set. Runs on any thread.
bool findAll(const Snapshot& snapshot, const Matcher& matcher, const std::atomic<bool>& cancelled,
             const std::function<void(MatchChunk&& batch)>& publish, int batchMilliseconds = 8);

// Runs findAll on a worker thread and hands the batches to the main thread. Starting a
// search, or cancel(), ends the one before: nothing of it arrives afterwards.
class FindSearch : public QObject {
    Q_OBJECT
public:
    using BatchHandler = std::function<void(std::shared_ptr<const MatchChunk> batch, bool done)>;

    explicit FindSearch(QObject* parent = nullptr);
    ~FindSearch() override;

    void start(Snapshot snapshot, Matcher matcher, BatchHandler onBatch);
    void cancel();
    bool isRunning() const { return m_running; }

private:
    void deliver(quint64 generation, std::shared_ptr<const MatchChunk> batch, bool done);

    std::shared_ptr<std::atomic<bool>> m_cancelled;
    quint64 m_generation = 0;
    bool m_running = false;
    BatchHandler m_onBatch;
};

} // namespace Find
