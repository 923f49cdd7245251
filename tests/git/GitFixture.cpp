#include "GitFixture.h"

#include <QCoreApplication>
#include <QTest>

namespace gitfixture {

namespace {
QChar letter(const std::optional<GitFileChange>& change) {
    return change ? gitFileChangeLetter(*change) : QChar(u' ');
}
} // namespace

void processQueuedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool waitUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 3000; ++round) {
        if (done())
            return true;
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    return done();
}

QStringList statusSummary(const GitService& git) {
    QStringList lines;
    for (const GitFileStatus& s : git.status()) {
        const bool untracked = !s.staged && s.unstaged == GitFileChange::untracked;
        QString line = (untracked ? QStringLiteral("??") : QString(letter(s.staged)) + letter(s.unstaged)) +
                       u' ' + s.path;
        if (s.originalPath)
            line += QStringLiteral(" <-") + *s.originalPath;
        lines << line;
    }
    return lines;
}

} // namespace gitfixture
