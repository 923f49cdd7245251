#pragma once

#include <QApplication>
#include <QByteArray>
#include <QString>
#include <QTest>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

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

// The `code` value of a link: URL-safe Base64 without padding, as lesson pages write it.
inline QString urlSafe(const QByteArray& bytes) {
    return QString::fromLatin1(
        bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

// Acts on the modal dialog that the next call opens, once its event loop runs.
template <typename Dialog> void whenModalShows(std::function<void(Dialog*)> act) {
    QTimer::singleShot(0, qApp, [act] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no modal dialog";
            return;
        }
        act(dialog);
    });
}

} // namespace linkstest
