#pragma once

#include "SyntaxRules.h"

#include <QRegularExpressionMatchIterator>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

// The matches of one rule over one text, handed out in text order. Either found
// on the calling thread as they are asked for, or found ahead on a thread of
// their own and handed over in small batches; at most a few batches wait, so the
// memory used does not grow with the text.
class RuleMatches {
public:
    struct Range {
        qsizetype start;
        qsizetype end;
    };

    // `subject` must be well-formed UTF-16 and outlive this object.
    RuleMatches(const SyntaxRules::CompiledRule& rule, const QString& subject, bool onOwnThread);
    ~RuleMatches();
    RuleMatches(const RuleMatches&) = delete;
    RuleMatches& operator=(const RuleMatches&) = delete;

    // The next match; false when there are no more.
    bool next(Range& range);

private:
    static constexpr std::size_t batchSize = 512;
    static constexpr std::size_t maxWaitingBatches = 8;

    QRegularExpressionMatchIterator start(const SyntaxRules::CompiledRule& rule, const QString& subject);
    void produce();

    QRegularExpressionMatchIterator m_iterator;
    bool m_threaded;

    // Threaded: batches found but not yet taken, and the batch being read.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<Range>> m_waiting;
    bool m_finished = false;
    bool m_cancelled = false;
    std::vector<Range> m_current;
    std::size_t m_read = 0;
    std::thread m_thread;
};
