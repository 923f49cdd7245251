#include "FindSearch.h"

#include "Core/Find/PositionMap.h"
#include "Services/BackgroundWork.h"
#include "Services/TextUtilities.h"

#include <QElapsedTimer>
#include <QPointer>
#include <QThreadPool>

namespace Find {

namespace {

// Searches of their own: a long search must not hold up the editor's colouring passes in the
// shared pool. Two threads, so a cancelled search finishing its last step delays no new one.
QThreadPool& searchPool() {
    // Kept by BackgroundWork until the process ends, never by the application.
    static QThreadPool& pool = BackgroundWork::newPool(2);
    return pool;
}

} // namespace

bool findAll(const Snapshot& snapshot, const Matcher& matcher, const std::atomic<bool>& cancelled,
             const std::function<void(MatchChunk&& batch)>& publish, int batchMilliseconds) {
    // Lone surrogates become U+FFFD (same length) before the expression sees them.
    const QString text = TextUtilities::replaceLoneSurrogates(snapshot.text);
    std::vector<LineBreakKind> kinds;
    std::vector<qsizetype> pieceBreaks;
    if (snapshot.breaksFromText)
        LineBreakBridge::splitLines(snapshot.text, snapshot.splitsLongLines, kinds, pieceBreaks);
    const PositionMap map = snapshot.breaksFromText
                                ? PositionMap::build(text, kinds, pieceBreaks)
                                : PositionMap::build(text, snapshot.kinds, snapshot.pieceBreaks);
    MatchChunk batch;
    QElapsedTimer sincePublish;
    sincePublish.start();
    qsizetype from = 0;
    MatchRange previous{-1, -1};
    bool any = false;
    while (!cancelled.load(std::memory_order_relaxed) && !BackgroundWork::ending()) {
        const std::optional<TextMatch> found = matcher.next(text, from);
        if (!found)
            break;
        const int start = map.documentStart(found->start);
        const MatchRange range{start, found->end == found->start ? start : map.documentEnd(found->end)};
        // A match that began inside a CR LF break the previous one took (an expression can
        // match "\r" and "\n" apart) is the same break in the document: it is not listed
        // twice, so nothing is replaced twice.
        if (range.start < previous.end || (range.start == range.end && previous.start == previous.end &&
                                           range.start == previous.start && any)) {
            from = Matcher::resumeAfter(text, *found);
            if (from > text.size())
                break;
            continue;
        }
        previous = range;
        any = true;
        batch.push_back(range);
        from = Matcher::resumeAfter(text, *found);
        if (sincePublish.elapsed() >= batchMilliseconds) {
            publish(std::move(batch));
            batch = {};
            sincePublish.restart();
        }
        if (from > text.size())
            break;
    }
    if (cancelled.load())
        return false;
    publish(std::move(batch));
    return true;
}

FindSearch::FindSearch(QObject* parent) : QObject(parent) {}

FindSearch::~FindSearch() {
    cancel();
}

void FindSearch::cancel() {
    if (m_cancelled)
        m_cancelled->store(true);
    m_cancelled.reset();
    ++m_generation;
    m_running = false;
}

void FindSearch::start(Snapshot snapshot, Matcher matcher, BatchHandler onBatch) {
    cancel();
    m_onBatch = std::move(onBatch);
    m_running = true;
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    m_cancelled = cancelled;
    const quint64 generation = m_generation;
    const QPointer<FindSearch> self(this);
    auto post = [self, generation, cancelled](MatchChunk&& batch, bool done) {
        if (cancelled->load())
            return;
        // The chunk's storage was filled here, so the main thread takes it as it is.
        std::shared_ptr<const MatchChunk> chunk = std::make_shared<MatchChunk>(std::move(batch));
        BackgroundWork::toMainThread([self, generation, chunk, done] {
            if (self)
                self->deliver(generation, chunk, done);
        });
    };
    searchPool().start([snapshot = std::move(snapshot), matcher = std::move(matcher), cancelled, post] {
        MatchChunk last;
        bool any = false;
        // The final batch goes with the "done" mark; earlier ones as they fill.
        const bool finished = findAll(snapshot, matcher, *cancelled, [&](MatchChunk&& batch) {
            if (any)
                post(std::move(last), false);
            last = std::move(batch);
            any = true;
        });
        if (finished)
            post(std::move(last), true);
    });
}

void FindSearch::deliver(quint64 generation, std::shared_ptr<const MatchChunk> batch, bool done) {
    if (generation != m_generation)
        return; // a search that was ended before its batch arrived
    if (done)
        m_running = false;
    if (m_onBatch)
        m_onBatch(std::move(batch), done);
}

} // namespace Find
