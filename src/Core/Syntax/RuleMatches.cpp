#include "RuleMatches.h"

#include <QThreadPool>
#include <algorithm>
#include <chrono>

namespace {

// A pool of its own, so the searches neither wait behind nor hold up the
// application's other background work. Its threads stay for a while after use,
// so colouring again soon after starts no threads.
QThreadPool& searchPool() {
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        p->setMaxThreadCount(std::clamp(QThread::idealThreadCount() - 1, 1, 8));
        p->setExpiryTimeout(60'000);
        return p;
    }();
    return *pool;
}

} // namespace

RuleMatches::RuleMatches(const SyntaxRules::CompiledRule& rule, const QString& subject, bool searchAhead)
    : m_iterator(rule.scanner ? QRegularExpressionMatchIterator() : start(rule, subject)),
      m_scanner(rule.scanner), m_subject(subject), m_searchAhead(searchAhead) {
    if (m_searchAhead)
        searchPool().start(&m_search);
}

RuleMatches::~RuleMatches() {
    if (!m_searchAhead)
        return;
    if (searchPool().tryTake(&m_search))
        return; // never started
    std::unique_lock lock(m_mutex);
    m_cancelled = true;
    m_changed.notify_all();
    m_changed.wait(lock, [&] { return m_finished; });
}

QRegularExpressionMatchIterator RuleMatches::start(const SyntaxRules::CompiledRule& rule,
                                                   const QString& subject) {
    // The subject is known to be well-formed, so the engine need not check all
    // of it again for every rule.
    return rule.expression.globalMatch(subject, 0, QRegularExpression::NormalMatch,
                                       QRegularExpression::DontCheckSubjectStringMatchOption);
}

bool RuleMatches::nextHere(Range& range) {
    if (m_scanner) {
        RuleScanner::Range found{};
        if (!m_scanner->next(m_subject, m_scanned, found))
            return false;
        range = {found.start, found.end};
        m_scanned = found.end;
        return true;
    }
    if (!m_iterator.hasNext())
        return false;
    const QRegularExpressionMatch match = m_iterator.next();
    range = {match.capturedStart(), match.capturedEnd()};
    return true;
}

void RuleMatches::produce() {
    {
        const std::lock_guard lock(m_mutex);
        m_started = true;
        m_changed.notify_all();
    }
    std::vector<Range> batch;
    batch.reserve(batchSize);
    auto handOver = [&] {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return m_cancelled || m_waiting.size() < maxWaitingBatches; });
        if (m_cancelled)
            return false;
        m_waiting.push_back(std::move(batch));
        batch = {};
        batch.reserve(batchSize);
        m_changed.notify_all();
        return true;
    };
    Range range;
    bool going = true;
    while (going && nextHere(range)) {
        batch.push_back(range);
        if (batch.size() == batchSize)
            going = handOver();
    }
    if (going && !batch.empty())
        handOver();
    finish();
}

void RuleMatches::finish() {
    const std::lock_guard lock(m_mutex);
    m_finished = true;
    m_changed.notify_all();
}

bool RuleMatches::next(Range& range) {
    if (!m_searchAhead)
        return nextHere(range);
    if (m_read == m_current.size()) {
        std::unique_lock lock(m_mutex);
        if (m_waiting.empty() && !m_finished && !m_started) {
            // A worker woken for this search needs a moment to begin; past that,
            // no worker is coming soon, and the search is done here instead.
            m_changed.wait_for(lock, std::chrono::microseconds(200), [&] { return m_started; });
            if (!m_started) {
                lock.unlock();
                if (searchPool().tryTake(&m_search)) {
                    m_searchAhead = false;
                    return nextHere(range);
                }
                lock.lock();
            }
        }
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_finished; });
        if (m_waiting.empty())
            return false;
        m_current = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_read = 0;
        m_changed.notify_all();
    }
    range = m_current[m_read++];
    return true;
}
