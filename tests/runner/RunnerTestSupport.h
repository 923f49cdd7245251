#pragma once

#include "Features/Runner/CodeRunner.h"
#include "QtPrinters.h"
#include "Services/NotificationHub.h"

#include <QCoreApplication>
#include <QObject>
#include <QStringList>
#include <QTest>
#include <functional>
#include <optional>

namespace runnertest {

// Every codeOutput text posted while it lives, in order; `onPiece` may react to each.
class OutputCollector {
public:
    OutputCollector() {
        NotificationHub::shared().observe(NotificationName::codeOutput, &m_context,
                                          [this](const Notification& n) {
                                              const QString text = n.object.toString();
                                              pieces << text;
                                              if (onPiece)
                                                  onPiece(text);
                                          });
    }
    QString joined() const { return pieces.join(QString()); }

    QStringList pieces;
    std::function<void(const QString&)> onPiece;

private:
    QObject m_context;
};

// Lets the event loop run until `condition` holds or a generous number of rounds has passed.
inline bool waitUntil(const std::function<bool()>& condition, int rounds = 6000) {
    for (int i = 0; i < rounds && !condition(); ++i) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QTest::qWait(5);
    }
    return condition();
}

// The outcome handed to a completion, once it has been called.
struct CompletionProbe {
    std::optional<bool> result;
    int calls = 0;
    CodeRunner::Completion completion() {
        return [this](bool success) {
            result = success;
            ++calls;
        };
    }
    bool wait() {
        return waitUntil([this] { return calls > 0; });
    }
};

inline QString exitLine(int status) {
    return "\n\nProcess exited with code " + QString::number(status) + "\n";
}

} // namespace runnertest
