// The real program, busy with a program it runs, a terminal command, a fetch from a server
// that never answers and the diff of a large file whose clean filter hangs and ignores
// SIGTERM, is asked to quit: it exits within three seconds with status 0, without a sanitizer
// report, and leaves none of those processes behind (the filter's included).
#include "TestEnvironment.h"
#include "TestRepo.h"

#include <QDir>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QTcpServer>
#include <gtest/gtest.h>

namespace {

const QString binary = QStringLiteral(KELVO_BINARY_DIR "/KelvoEdit");

} // namespace

TEST(EndToEnd, quittingWhileBusyEndsEveryChildAndExitsCleanly) {
    if (QStandardPaths::findExecutable("xdotool").isEmpty() ||
        QStandardPaths::findExecutable("pgrep").isEmpty())
        GTEST_SKIP() << "xdotool or pgrep is not installed (scripts/setup.sh installs them)";
    // The server takes the connection (the system does, before any accept) and says nothing.
    QTcpServer silent;
    ASSERT_TRUE(silent.listen(QHostAddress::LocalHost));
    kelvotest::Repo repo("quit-while-busy");
    repo.write("long.sh", "sleep 4721 & sleep 4722\n");
    QByteArray lines;
    for (int i = 0; i < 200000; ++i)
        lines += QByteArray::number(i) + "\n";
    repo.write("big.txt", lines);
    // The user's own clean filter (given to the program alone, through its environment) hangs
    // and ignores SIGTERM once the marker exists: the diff's git then waits for it at the quit.
    repo.write(".gitattributes", "big.txt filter=slow\n");
    repo.commitAll("first");
    repo.write("big.txt", lines.replace("\n", " changed\n"));
    repo.git(
        {"remote", "add", "origin", QStringLiteral("git://127.0.0.1:%1/silent").arg(silent.serverPort())});
    const QString marker = kelvotest::testHome() + "/e2e-diff-marker";

    // The window is driven with real key presses and clicks: the Run command's shortcut (the
    // script), the Terminal tab and a command typed into the terminal, which takes the focus
    // itself; then the Source Control tab, Fetch and the changed file in the panel. Clicks only
    // where no key leads: the bottom panel's and the sidebar's tabs take no focus, and the
    // panel's buttons and rows have no shortcut. The quit goes as SIGTERM, the way a session's
    // end asks, with the diff sheet open.
    const QString script = QStringLiteral(R"sh(
        cd "$3" || exit 2
        gone() { ! pgrep -f "$1" >/dev/null; }
        waitfor() { i=0; while gone "$1" && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done; }
        GIT_CONFIG_COUNT=1 GIT_CONFIG_KEY_0=filter.slow.clean \
        GIT_CONFIG_VALUE_0="if [ -e '$4' ]; then trap '' TERM; sleep 4725; fi; cat" \
            "$1" "$2" "$2/long.sh" > app.log 2>&1 & app=$!
        i=0; window=""
        while [ -z "$window" ] && [ $i -lt 1200 ]; do
            window=$(xdotool search --onlyvisible --name KelvoStudio 2>/dev/null | head -n 1)
            [ -n "$window" ] || sleep 0.05; i=$((i+1))
        done
        sleep 2
        xdotool windowfocus --sync "$window"
        xdotool key ctrl+r
        waitfor "sleep 472[2]"
        gone "sleep 472[2]" || echo "runner started"
        xdotool mousemove 317 509 click 1
        sleep 1
        n=4724; xdotool type --delay 20 "sleep $n"
        xdotool key Return
        waitfor "sleep 472[4]"
        gone "sleep 472[4]" || echo "terminal started"
        xdotool mousemove 95 87 click 1
        sleep 1
        xdotool mousemove 44 754 click 1
        i=0; while ! pgrep -P $app -f "fetc[h]" >/dev/null && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
        pgrep -P $app -f "fetc[h]" >/dev/null && echo "fetch started"
        : > "$4"
        xdotool mousemove 51 360 click 1
        i=0; while ! pgrep -f "sleep 472[5]" >/dev/null && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done
        pgrep -P $app -f "git.* dif[f]" >/dev/null && pgrep -f "sleep 472[5]" >/dev/null && echo "diff started"
        # Every child leads a session of its own: these are all the processes it started.
        members=""
        for child in $(pgrep -P $app); do members="$members $(pgrep -s $child | tr '\n' ' ')"; done
        echo "children: $members"
        kill -TERM $app
        # The bound: three seconds (60 steps of 0.05 s, the steps' own cost aside).
        i=0; while kill -0 $app 2>/dev/null && [ $i -lt 60 ]; do sleep 0.05; i=$((i+1)); done
        if kill -0 $app 2>/dev/null; then echo "still running"; kill -KILL $app; fi
        wait $app; echo "exited $?"
        sleep 0.5
        for p in $members; do
            s=$(ps -o stat= -p $p)
            if [ -n "$s" ] && [ "${s#Z}" = "$s" ]; then echo "left behind: $(ps -o args= -p $p)"; kill -KILL $p; fi
        done
        cat app.log
    )sh");
    const QString work = kelvotest::testHome() + "/e2e-quit-while-busy";
    QDir().mkpath(work);

    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("QT_QPA_PLATFORM");
    env.remove("DISPLAY");
    QProcess process;
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start("xvfb-run", {"-a", "-s", "-screen 0 1400x900x24", "/bin/sh", "-c", script, "sh", binary,
                               repo.path(), work, marker});
    ASSERT_TRUE(process.waitForStarted(30000));
    ASSERT_TRUE(process.waitForFinished(180000));
    const QByteArray output = process.readAll();
    const std::string log = output.toStdString();
    EXPECT_TRUE(output.contains("runner started")) << log;
    EXPECT_TRUE(output.contains("terminal started")) << log;
    EXPECT_TRUE(output.contains("fetch started")) << log;
    EXPECT_TRUE(output.contains("diff started")) << log;
    EXPECT_FALSE(output.contains("still running")) << log;
    EXPECT_TRUE(output.contains("exited 0")) << log;
    EXPECT_FALSE(output.contains("left behind")) << log;
    EXPECT_FALSE(output.contains("Sanitizer")) << log;
    EXPECT_FALSE(output.contains("runtime error")) << log;
}
