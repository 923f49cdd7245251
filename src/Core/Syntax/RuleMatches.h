#pragma once

#include "SyntaxRules.h"

#include <QRegularExpressionMatchIterator>
#include <QRunnable>
#include <QString>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <vector>

// The matches of one rule over one text, handed out in text order. Either found
// on the calling thread as they are asked for, or found ahead by a worker of a
// small pool and handed over in small batches; at most a few batches wait, so
// the memory used does not grow with the text. When the reader needs matches
// before any worker has taken up the search, it takes the search back and runs
// it itself, so a busy pool never holds it up.
class RuleMatches {
public:
    struct Range {
        qsizetype start;
        qsizetype end;
    };

    // `subject` must be well-formed UTF-16 and outlive this object.
    RuleMatches(const SyntaxRules::CompiledRule& rule, const QString& subject, bool searchAhead);
    ~RuleMatches();
    RuleMatches(const RuleMatches&) = delete;
    RuleMatches& operator=(const RuleMatches&) = delete;

    // The next match; false when there are no more.
    bool next(Range& range);

private:
    static constexpr std::size_t batchSize = 512;
    static constexpr std::size_t maxWaitingBatches = 8;

    class Search : public QRunnable {
    public:
        explicit Search(RuleMatches& owner) : m_owner(owner) { setAutoDelete(false); }
        void run() override { m_owner.produce(); }

    private:
        RuleMatches& m_owner;
    };

    static QRegularExpressionMatchIterator start(const SyntaxRules::CompiledRule& rule,
                                                 const QString& subject);
    bool nextHere(Range& range);
    void produce();
    void finish();

    QRegularExpressionMatchIterator m_iterator;
    // A rule scanned instead of matched: the scanner, its text and where it goes on.
    std::shared_ptr<const RuleScanner> m_scanner;
    QStringView m_subject;
    qsizetype m_scanned = 0;
    bool m_searchAhead;
    Search m_search{*this};

    // Searching ahead: batches found but not yet taken, and the batch being read.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::vector<Range>> m_waiting;
    bool m_started = false;
    bool m_finished = false;
    bool m_cancelled = false;
    std::vector<Range> m_current;
    std::size_t m_read = 0;
};
