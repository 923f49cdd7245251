/*
 * Tests the hand-over between launches: one process listens on a local socket, and a later launch
 * sends its working directory and arguments as a "KELVOEDIT-HANDOVER 1" header line followed by
 * JSON. The running side emits handOverReceived with the argument list and the directory. Clients
 * run on worker threads while the main thread turns the event loop, because the listening socket
 * is served there. The tests also cover malformed and oversized messages, a stale socket file left
 * without a listener, and the peer-credential check that turns away other users.
 */
#include "App/SingleInstance.h"
#include "LinksTestSupport.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QLocalSocket>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

#include <atomic>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using HandOver = SingleInstance::HandOver;
using linkstest::spinUntil;

// Sends from another thread: the running instance answers on this (the main) thread.
bool sendAndWait(const QString& path, const HandOver& handOver, QSignalSpy& spy, int expectedCount) {
    // Atomic because the client thread writes it while the predicate reads it on the main thread;
    // `sent` is read only after join, so a plain bool is enough.
    std::atomic<bool> finished = false;
    bool sent = false;
    std::thread client([&] {
        sent = SingleInstance::send(path, handOver);
        finished = true;
    });
    // Waits for both the client's return and the expected signal count, within spinUntil's bounded
    // number of turns.
    spinUntil([&] { return finished.load() && spy.count() >= expectedCount; });
    client.join();
    return sent;
}

// Writes raw bytes as a client would, then closes.
void sendRaw(const QString& path, const QByteArray& bytes) {
    // The client needs no answer, so it can be joined before the server reads anything: the
    // connection waits in the listen backlog with the bytes buffered, and the turns of the event
    // loop afterwards let the server read and drop it.
    std::thread client([&] {
        QLocalSocket socket;
        socket.connectToServer(path);
        // If no connection comes within three seconds, nothing is sent and the caller cannot tell.
        if (!socket.waitForConnected(3000))
            return;
        socket.write(bytes);
        socket.waitForBytesWritten(3000);
        socket.disconnectFromServer();
    });
    client.join();
    for (int i = 0; i < 20; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
}

} // namespace

TEST(SingleInstance, messageRoundTripsAndMalformedMessagesAreRejected) {
    // Covers a scheme link, a trailing slash and non-ASCII text; the second check covers an empty
    // argument list.
    const HandOver handOver{"/home/me/work", {"a.txt", "kelvoedit://open?code=YQ&run=1", "dir/", "é ü"}};
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(handOver)), handOver);
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode({"/", {}})), (HandOver{"/", {}}));

    const QByteArray header = "KELVOEDIT-HANDOVER 1\n";
    struct Case {
        const char* name;
        QByteArray message;
    };
    // Each case must decode to nothing. Beyond syntax errors, a relative or missing working
    // directory, a non-string argument, bytes after the JSON and invalid UTF-8 are all refused.
    const Case malformed[] = {
        {"empty", ""},
        {"headerOnly", header},
        {"noHeader", R"({"workingDirectory":"/","arguments":[]})"},
        {"otherVersion", R"(KELVOEDIT-HANDOVER 2
{"workingDirectory":"/","arguments":[]})"},
        {"truncatedJson", header + R"({"workingDirectory":"/","arguments":["a")"},
        {"trailingGarbage", header + R"({"workingDirectory":"/","arguments":[]}x)"},
        {"notAnObject", header + R"(["a"])"},
        {"argumentNotString", header + R"({"workingDirectory":"/","arguments":["a",1]})"},
        {"argumentsNotArray", header + R"({"workingDirectory":"/","arguments":"a"})"},
        {"relativeDirectory", header + R"({"workingDirectory":"home","arguments":[]})"},
        {"noDirectory", header + R"({"arguments":[]})"},
        {"invalidUtf8", header + "{\"workingDirectory\":\"/\xff\",\"arguments\":[]}"},
    };
    for (const Case& c : malformed)
        EXPECT_FALSE(SingleInstance::decode(c.message)) << c.name;
}

TEST(SingleInstance, secondLaunchHandsItsArgumentsToTheRunningInstance) {
    QTemporaryDir dir(kelvotest::testHome() + "/si-XXXXXX");
    const QString path = dir.path() + "/kelvoedit.socket";
    // Before anything listens on the path, send fails.
    EXPECT_FALSE(SingleInstance::send(path, {"/", {"x"}}, 200)) << "nobody listens yet";

    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    // The spy is attached after listen; signal argument 0 is the argument list and argument 1 is
    // the working directory.
    QSignalSpy spy(&running, &SingleInstance::handOverReceived);

    const HandOver handOver{"/tmp/work", {"notes.txt", "kelvoedit://open?code=YQ"}};
    EXPECT_TRUE(sendAndWait(path, handOver, spy, 1));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), handOver.arguments);
    EXPECT_EQ(spy.at(0).at(1).toString(), "/tmp/work");

    // No arguments still counts: the running window comes to the front.
    EXPECT_TRUE(sendAndWait(path, {"/", {}}, spy, 2));
    EXPECT_EQ(spy.count(), 2);

    // A third launch cannot take over while the first listens.
    SingleInstance other(path);
    // A second listener on the same path is refused while the first still listens.
    EXPECT_FALSE(other.listen());
}

TEST(SingleInstance, malformedMessagesAreIgnoredAndTheServerKeepsWorking) {
    QTemporaryDir dir(kelvotest::testHome() + "/si-XXXXXX");
    const QString path = dir.path() + "/kelvoedit.socket";
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QSignalSpy spy(&running, &SingleInstance::handOverReceived);

    sendRaw(path, "hello");
    sendRaw(path, "KELVOEDIT-HANDOVER 1\n{\"workingDirectory\":\"/\",\"arguments\":[\"a\"");
    // Goes past maximumMessageSize by 4096 bytes, so the server must stop reading rather than keep
    // buffering.
    sendRaw(path, QByteArray(int(SingleInstance::maximumMessageSize) + 4096, 'x'));
    sendRaw(path, "");
    EXPECT_EQ(spy.count(), 0);

    // After four rejected connections, a valid message still gets through.
    EXPECT_TRUE(sendAndWait(path, {"/", {"ok"}}, spy, 1));
    ASSERT_EQ(spy.count(), 1);
    EXPECT_EQ(spy.at(0).at(0).toStringList(), QStringList{"ok"});
}

TEST(SingleInstance, socketLeftByACrashedInstanceIsReplaced) {
    QTemporaryDir dir(kelvotest::testHome() + "/si-XXXXXX");
    const QString path = dir.path() + "/kelvoedit.socket";
    // A bound socket file that nobody listens on any more.
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    // The zeroed address leaves sun_path NUL-terminated, which is why the length check below is
    // strict.
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const QByteArray native = QFile::encodeName(path);
    ASSERT_LT(size_t(native.size()), sizeof address.sun_path);
    memcpy(address.sun_path, native.constData(), size_t(native.size()));
    // Binding without listening, then closing, leaves a socket file that refuses connections,
    // which is what an instance that died leaves behind.
    ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ::close(fd);
    ASSERT_TRUE(QFile::exists(path));

    SingleInstance running(path);
    // listen has to take over the path despite the file already being there.
    EXPECT_TRUE(running.listen());
    QSignalSpy spy(&running, &SingleInstance::handOverReceived);
    EXPECT_TRUE(sendAndWait(path, {"/", {"again"}}, spy, 1));
    EXPECT_EQ(spy.count(), 1);
}

TEST(SingleInstance, peerOfAnotherUserIsRefused) {
    int pair[2];
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // Both ends of a socketpair belong to this process, so they share its user.
    EXPECT_TRUE(SingleInstance::peerIsSameUser(pair[0]));
    ::close(pair[0]);
    ::close(pair[1]);
    // An invalid descriptor counts as not the same user.
    EXPECT_FALSE(SingleInstance::peerIsSameUser(-1));

    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to connect as another user";
    // Open the socket up to everyone, so only the credential check stands in the way.
    QTemporaryDir dir(kelvotest::testHome() + "/si-XXXXXX");
    // Qt permission flags in hex: 0x7777 gives read, write and execute to owner, user, group and
    // other, and 0x7755 withholds write from group and other.
    QFile::setPermissions(kelvotest::testHome(), QFile::Permissions(0x7755));
    QFile::setPermissions(dir.path(), QFile::Permissions(0x7777));
    const QString path = dir.path() + "/kelvoedit.socket";
    SingleInstance running(path);
    ASSERT_TRUE(running.listen());
    QFile::setPermissions(path, QFile::Permissions(0x7777));
    QSignalSpy spy(&running, &SingleInstance::handOverReceived);

    const QByteArray message = SingleInstance::encode({"/", {"from nobody"}});
    const QByteArray native = QFile::encodeName(path);
    const pid_t child = fork();
    if (child == 0) {
        // The group is dropped before the user, because once the uid changes the process can no
        // longer change its gid. Exit codes 3, 4 and 5 tell apart failing to switch user, failing
        // to connect and failing to write.
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(3);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        memcpy(address.sun_path, native.constData(), size_t(native.size()));
        if (::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0)
            _exit(4);
        ssize_t written = ::write(fd, message.constData(), size_t(message.size()));
        ::close(fd);
        _exit(written == message.size() ? 0 : 5);
    }
    int status = 0;
    // Polls with WNOHANG instead of blocking, so the event loop keeps turning and the server can
    // accept the child's connection.
    spinUntil([&] { return waitpid(child, &status, WNOHANG) == child; });
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0) << "the other user could not even connect";
    // Extra turns give the server time to read the connection and drop it before the count is
    // checked.
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    EXPECT_EQ(spy.count(), 0);

    // The same user still gets through.
    EXPECT_TRUE(sendAndWait(path, {"/", {"mine"}}, spy, 1));
    EXPECT_EQ(spy.count(), 1);
    // Puts the test home back to owner-only access after it was opened up above.
    QFile::setPermissions(kelvotest::testHome(), QFile::Permissions(0x7700));
}
