#pragma once

#include <QCoreApplication>
#include <QTest>

namespace linkstest {

// Lets the event loop run until `done` holds, for a generous but bounded number of turns.
template <typename Predicate> bool spinUntil(Predicate done) {
    for (int i = 0; i < 1000 && !done(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
    return done();
}

// A few turns of the event loop, for checking that something does NOT happen.
inline void spinBriefly(int turns = 60) {
    for (int i = 0; i < turns; ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QTest::qWait(5);
    }
}

} // namespace linkstest
