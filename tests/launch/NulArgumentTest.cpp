// A name holding a NUL character ends at the NUL for the system but not for the text around
// it ("hello.ts\0.py" would open hello.ts as Python): no such argument is opened, whether it comes
// on the command line (as a file: URL's "%00") or in a hand-over from a second launch.
#include "App/LaunchArguments.h"
#include "App/SingleInstance.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

using namespace Qt::StringLiterals;

namespace {

// Writes raw bytes as a second launch (or anything else of the user's) would, from a thread of
// its own, while the running instance answers on this one.
void sendRaw(const QString& path, const QByteArray& bytes) {
    std::atomic<bool> finished = false;
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        if (socket.waitForConnected(3000)) {
            socket.write(bytes);
            socket.waitForBytesWritten(3000);
            socket.disconnectFromServer();
        }
        finished = true;
    });
    while (!finished.load())
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    client.join();
}

} // namespace

TEST(NulArguments, aHandOverHoldingANulIsRefused) {
    using HandOver = SingleInstance::HandOver;
    const QString nul = QString(QChar(0));
    const HandOver refused[] = {
        {"/home/u", {"/home/u/hello.ts" + nul + ".py"}},
        {"/home/u", {"notes.txt", "file:///home/u/hello.ts%00.py"}},
        {"/home/u" + nul + "/x", {"notes.txt"}},
    };
    for (const HandOver& handOver : refused)
        EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(handOver)), std::nullopt)
            << handOver.arguments.join(u'|').toStdString();
    // "%00" in a plain name is part of the name, and a link's code may hold any text.
    const HandOver kept{"/home/u", {"/home/u/100%00.txt", "kelvoedit://open?code=AA%00"}};
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(kept)), kept);

    // Through the socket: the running instance opens nothing of it and goes on taking hand-overs.
    QTemporaryDir dir(kelvotest::testHome() + "/nul-XXXXXX");
    const QString path = dir.path() + "/kelvoedit.socket";
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy received(&running, &SingleInstance::handOverReceived);
    sendRaw(path, "KELVOEDIT-HANDOVER 1\n{\"workingDirectory\":\"/home/u\",\"arguments\":"
                  "[\"/home/u/hello.ts\\u0000.py\"]}");
    sendRaw(path, SingleInstance::encode({"/home/u", {"after.txt"}}));
    ASSERT_EVENTUALLY_EQ(received.count(), 1);
    EXPECT_EQ(received.at(0).at(0).toStringList(), QStringList{"after.txt"});
}

TEST(NulArguments, aCommandLineURLHoldingANulIsRefused) {
    const std::vector<const char*> argv = {"KelvoEdit",  "file:///home/u/hello.ts%00.py",
                                           "a.txt",      "sftp://host/x%00y",
                                           "100%00.txt", "kelvoedit://open?code=YQ"};
    QStringList refused;
    const QStringList arguments =
        LaunchArguments::fromCommandLine(int(argv.size()), argv.data(), "/home/u", &refused);
    EXPECT_EQ(arguments, (QStringList{"a.txt", "100%00.txt", "kelvoedit://open?code=YQ"}));
    EXPECT_EQ(refused, (QStringList{"file:///home/u/hello.ts%00.py", "sftp://host/x%00y"}));
}
