#include "RuleMatches.h"

RuleMatches::RuleMatches(const SyntaxRules::CompiledRule& rule, const QString& subject, bool onOwnThread)
    : m_iterator(start(rule, subject)), m_threaded(onOwnThread) {
    if (m_threaded)
        m_thread = std::thread([this] { produce(); });
}

RuleMatches::~RuleMatches() {
    if (!m_thread.joinable())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_cancelled = true;
    }
    m_changed.notify_all();
    m_thread.join();
}

QRegularExpressionMatchIterator RuleMatches::start(const SyntaxRules::CompiledRule& rule,
                                                   const QString& subject) {
    // The subject is known to be well-formed, so the engine need not check all
    // of it again for every rule.
    return rule.expression.globalMatch(subject, 0, QRegularExpression::NormalMatch,
                                       QRegularExpression::DontCheckSubjectStringMatchOption);
}

void RuleMatches::produce() {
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
        lock.unlock();
        m_changed.notify_all();
        return true;
    };
    while (m_iterator.hasNext()) {
        const QRegularExpressionMatch match = m_iterator.next();
        batch.push_back({match.capturedStart(), match.capturedEnd()});
        if (batch.size() == batchSize && !handOver())
            return;
    }
    if (!batch.empty() && !handOver())
        return;
    {
        const std::lock_guard lock(m_mutex);
        m_finished = true;
    }
    m_changed.notify_all();
}

bool RuleMatches::next(Range& range) {
    if (!m_threaded) {
        if (!m_iterator.hasNext())
            return false;
        const QRegularExpressionMatch match = m_iterator.next();
        range = {match.capturedStart(), match.capturedEnd()};
        return true;
    }
    if (m_read == m_current.size()) {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [&] { return !m_waiting.empty() || m_finished; });
        if (m_waiting.empty())
            return false;
        m_current = std::move(m_waiting.front());
        m_waiting.pop_front();
        m_read = 0;
        lock.unlock();
        m_changed.notify_all();
    }
    range = m_current[m_read++];
    return true;
}
