/*
 * Checks the small shared services. Settings read a default when a value is missing or of the
 * wrong type, and once frozen they change nothing, not even a file that was deleted under them.
 * Notifications are delivered by name on the main thread, whichever thread posted them. Console
 * and system-log output goes to sinks that can be swapped.
 */
#include "Services/Console.h"
#include "Services/NotificationHub.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QThread>
#include <functional>
#include <gtest/gtest.h>

// Raw QSettings stores values of the wrong type. UserDefaults must read each of them as the
// default it is given, while a well-typed integer reads back as stored.
TEST(UserDefaults, missingOrWrongTypeReadsDefaultWithoutWriting) {
    const QString file = kelvotest::testHome() + "/defaults-test.ini";
    {
        QSettings raw(file, QSettings::IniFormat);
        // "notabool" is no boolean, so boolean() gives back the default true.
        raw.setValue("flag", "notabool");
        raw.setValue("count", "12x");
        raw.setValue("name", QStringList{"a", "b"});
        raw.setValue("good", 42);
    }
    UserDefaults d(file);
    EXPECT_TRUE(d.boolean("flag", true));
    // "12x" is not a whole integer, so the default 7 comes back.
    EXPECT_EQ(d.integer("count", 7), 7);
    // A string list does not count as a string.
    EXPECT_EQ(d.string("name", "fallback"), "fallback");
    EXPECT_EQ(d.integer("good", 0), 42);
    EXPECT_EQ(d.string("missing", "x"), "x");
    EXPECT_FALSE(d.contains("missing"));
    d.setBoolean("on", true);
    // The NUL byte shows that data is kept as raw bytes, not cut at the first zero.
    d.setData("blob", QByteArray("\x00\x01", 2));
    d.sync();
    // A second instance on the same file reads what sync wrote.
    UserDefaults again(file);
    EXPECT_TRUE(again.boolean("on"));
    EXPECT_EQ(again.data("blob"), QByteArray("\x00\x01", 2));
}

// For each setter in turn, a fresh file gets one key, is frozen and is then deleted. The setter
// and sync that follow must neither record the key nor write the file again.
TEST(UserDefaults, onceFrozenNoSetterWritesAndTheFileIsNotBroughtBack) {
    struct Setter {
        const char* name;
        std::function<void(UserDefaults&)> set;
    };
    const QList<Setter> setters = {
        {"setString", [](UserDefaults& d) { d.setString("key", "v"); }},
        {"setBoolean", [](UserDefaults& d) { d.setBoolean("key", true); }},
        {"setInteger", [](UserDefaults& d) { d.setInteger("key", 4); }},
        {"setInteger64", [](UserDefaults& d) { d.setInteger64("key", qint64(1) << 40); }},
        {"setNumber", [](UserDefaults& d) { d.setNumber("key", 2.5); }},
        {"setData", [](UserDefaults& d) { d.setData("key", "bytes"); }},
        {"remove", [](UserDefaults& d) { d.remove("kept"); }},
    };
    for (const Setter& setter : setters) {
        SCOPED_TRACE(setter.name);
        const QString file = kelvotest::testHome() + "/frozen-" + setter.name + ".ini";
        QFile::remove(file);
        {
            UserDefaults d(file);
            d.setString("kept", "yes");
            d.freeze();
            // What the uninstaller does next: the file goes.
            ASSERT_TRUE(QFile::remove(file));
            setter.set(d);
            d.sync();
            // contains is false even in memory, so freezing stops the change itself, not only its
            // write to disk.
            EXPECT_FALSE(d.contains("key"));
        }
        // Checked after d has gone out of scope, so its teardown must not bring the file back
        // either.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST(NotificationHub, deliversByNameOnTheMainThread) {
    QObject context;
    QStringList got;
    // The observer is tied to context. The check inside it fails if any delivery happens on a
    // thread other than the application's.
    NotificationHub::shared().observe(NotificationName::codeOutput, &context, [&](const Notification& n) {
        EXPECT_EQ(QThread::currentThread(), qApp->thread());
        got << n.object.toString();
    });
    NotificationHub::shared().post(NotificationName::codeOutput, QString("one"));
    // An observer of codeOutput must not receive clearOutput.
    NotificationHub::shared().post(NotificationName::clearOutput);
    QThread* worker =
        QThread::create([] { NotificationHub::shared().post(NotificationName::codeOutput, QString("two")); });
    worker->start();
    worker->wait();
    delete worker;
    // The worker's post is delivered on the main thread, so it shows up only once pending events
    // are processed here.
    QCoreApplication::processEvents();
    EXPECT_EQ(got, (QStringList{"one", "two"}));
    // The identifier is the name of the enumerator.
    EXPECT_EQ(notificationIdentifier(NotificationName::navigateToLine), "navigateToLine");
}

TEST(Console, sinksAreReplaceable) {
    QStringList lines;
    Console::setSink([&](const QString& l) { lines << l; });
    SystemLog::setSink([&](const QString& l) { lines << "log:" + l; });
    Console::print("Error saving: x");
    SystemLog::log("step");
    // Both sinks are emptied again because their lambdas hold a reference to lines, a local that
    // ends with this test.
    Console::setSink({});
    SystemLog::setSink({});
    EXPECT_EQ(lines, (QStringList{"Error saving: x", "log:step"}));
}
