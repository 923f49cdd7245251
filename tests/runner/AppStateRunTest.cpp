/*
 * Checks that running a new tab's document through AppState opens the bottom panel on the Output
 * tab, sends a clearOutput notification before any output, and delivers the program's pieces
 * followed by an exit line. One AppState, whose defaults file lives in a temporary folder, runs
 * every case in turn, and each case opens its own tab.
 */
#include "App/AppState.h"
#include "Features/Runner/CodeRunner.h"
#include "RunnerTestSupport.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

using namespace runnertest;

namespace {

// A document typed into a new tab runs through the application state, and its output
// reaches the output view as codeOutput after the view was told to clear.
TEST(AppStateRun, typedDocumentRunsAndItsOutputArrivesAsCodeOutput) {
    struct Case {
        Language language;
        QString text;
        QStringList expected;
    } cases[] = {
        {Language::python,
         "import sys\nprint('from python', flush=True)\nsys.stderr.write('careful\\n')\nsys.exit(2)\n",
         {"from python\n", "[ERROR] careful\n", exitLine(2)}},
        {Language::shell, "echo \"from $0\" | grep -o 'from'\n", {"from\n", exitLine(0)}},
    };
    QTemporaryDir dir(kelvotest::testHome() + "/run-XXXXXX");
    UserDefaults defaults(dir.filePath("defaults.ini"));
    AppState state(defaults);
    for (const Case& c : cases) {
        SCOPED_TRACE(Languages::displayName(c.language).toStdString());
        // A fresh context and clear list for each case, so every case counts its clears from zero.
        QObject context;
        QStringList cleared;
        NotificationHub::shared().observe(NotificationName::clearOutput, &context,
                                          [&](const Notification&) { cleared << "clear"; });
        OutputCollector collected;
        // Each piece checks that exactly one clear came before it.
        collected.onPiece = [&](const QString&) { EXPECT_EQ(cleared, QStringList{"clear"}); };

        state.newTab();
        const DocumentPtr document = state.currentDocument();
        ASSERT_NE(document, nullptr);
        document->setContent(c.text);
        document->setExplicitLanguage(c.language);
        state.runCurrentFile();
        EXPECT_TRUE(state.showBottomPanel());
        EXPECT_EQ(state.bottomPanelTab(), BottomPanelTab::output);
        // The exit line is posted last, so waiting for it means every expected piece has arrived.
        ASSERT_TRUE(waitUntil([&] { return collected.pieces.contains(c.expected.last()); }));
        // Standard output and standard error are separate pipes: compare each stream's order.
        EXPECT_EQ(collected.pieces.size(), c.expected.size());
        for (const QString& piece : c.expected)
            EXPECT_TRUE(collected.pieces.contains(piece)) << piece.toStdString();
        // The order of the two pipes may vary, but the exit line must still be last.
        EXPECT_EQ(collected.pieces.last(), c.expected.last());
        EXPECT_FALSE(state.codeRunner().isRunning());
    }
}

} // namespace
