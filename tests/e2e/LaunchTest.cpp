// The real KelvoEdit program on a virtual X display: it shows its main window and quits
// cleanly; a second launch hands its file to the first, which then ends on SIGTERM.
#include "TestEnvironment.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QUrl>
#include <gtest/gtest.h>

namespace {

const QString binary = QStringLiteral(KELVO_BINARY_DIR "/KelvoEdit");

struct Result {
    int exitCode = -1;
    QByteArray output;
};

// Runs `program` with `args` under xvfb-run on a display of its own.
Result underXvfb(const QString& program, const QStringList& args, const QProcessEnvironment& extra = {}) {
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM"); // the real X11 platform, not offscreen
    env.remove("DISPLAY");
    for (const QString& key : extra.keys())
        env.insert(key, extra.value(key));
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("xvfb-run", QStringList{"-a", "-s", "-screen 0 1600x1200x24", program} + args);
    Result result;
    if (!process.waitForStarted(30000) || !process.waitForFinished(180000)) {
        process.kill();
        process.waitForFinished();
        return result;
    }
    result.output = process.readAll();
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -2;
    return result;
}

} // namespace

TEST(EndToEnd, showsTheMainWindowAndQuits) {
    QProcessEnvironment extra;
    extra.insert("KELVO_QUIT_AFTER_SHOW", "1");
    const Result r = underXvfb(binary, {}, extra);
    EXPECT_EQ(r.exitCode, 0) << r.output.toStdString();
    EXPECT_TRUE(r.output.contains("main window shown: main \"KelvoStudio\"")) << r.output.toStdString();
}

TEST(EndToEnd, aSecondLaunchHandsOverAndSigtermEndsTheFirstCleanly) {
    const QString file = kelvotest::testHome() + "/handed over.txt";
    ASSERT_TRUE(kelvotest::writeFile(file, "hello\n"));
    // The first instance runs in the background; once its socket is there, a second launch
    // passes it a file and exits; then the first is asked to end.
    const QString script = QStringLiteral(R"(
        "$1" > first.log 2>&1 & first=$!
        i=0
        while [ ! -S "$XDG_RUNTIME_DIR/kelvoedit.socket" ] && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done
        "$1" "$2"; echo "second exited $?"
        i=0
        while ! grep -q "openFile called with" first.log && [ $i -lt 1200 ]; do sleep 0.05; i=$((i+1)); done
        kill -TERM $first; wait $first; echo "first exited $?"
        cat first.log
    )");
    const QString work = kelvotest::testHome() + "/e2e-handover";
    QDir().mkpath(work);
    const Result r = underXvfb("/bin/sh", {"-c", "cd \"$3\" || exit 2\n" + script, "sh", binary, file, work});
    const std::string log = r.output.toStdString();
    EXPECT_EQ(r.exitCode, 0) << log;
    EXPECT_TRUE(r.output.contains("second exited 0")) << log;
    EXPECT_TRUE(r.output.contains("first exited 0")) << log;
    EXPECT_TRUE(r.output.contains(QUrl::fromLocalFile(file).toEncoded())) << log;
}
