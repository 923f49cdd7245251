// Drives the real main window offscreen and prints medians of what the toolbar, the tab bar
// and the status bar cost. With a 100,000-line (6 MB) document: the status bar's work per
// typed character and per caret move, HEAD reads per keystroke, and opening the statistics
// menu. With 300 documents (a tab bar of its own): switching tabs, opening the 301st, and
// tabs built while typing. Goals: 0.5 ms, 0.1 ms, 0 reads, 50 ms; 3 ms, 3 ms, 0 tabs.
#include "App/AppState.h"
#include "App/FilePanels.h"
#include "BenchSupport.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Features/SourceControl/GitHead.h"
#include "Models/TextStatistics.h"
#include "Services/UserDefaults.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/MainWindow.h"
#include "Views/StatusBar/DocumentLineCount.h"
#include "Views/StatusBar/DocumentStatus.h"
#include "Views/StatusBar/StatusBarItem.h"
#include "Views/StatusBar/StatusBarView.h"
#include "Views/TabBar/TabBarView.h"
#include "Views/TabBar/TabItemView.h"
#include "Views/WorkbenchView.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QKeyEvent>
#include <QMenu>
#include <QTemporaryDir>
#include <QTextBlock>
#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

using bench::idle;
using bench::median;
using bench::ms;
using bench::typeCharacter;

// Every file dialog is answered without a user: no files chosen, no save location, and "don't
// save". A run can never stop at a dialog.
class NoPanels : public FilePanels {
public:
    QList<QUrl> chooseFilesAndFolders() override { return {}; }
    std::optional<QUrl> chooseSaveLocation() override { return std::nullopt; }
    UnsavedChangesAnswer askToSaveChanges(const QString&) override { return UnsavedChangesAnswer::dontSave; }
};

// %1 appears three times in each line, and arg fills all three with the same 6-digit zero-padded
// number, so every line is distinct.
QString bigText(int lines) {
    QString text;
    text.reserve(lines * 61);
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("let value%1 = compute(input: %1, name: \"row\") // note %1\n")
                    .arg(i, 6, 10, QChar('0'));
    return text;
}

void largeDocument(const QString& root) {
    UserDefaults defaults(root + "/large.ini");
    NoPanels panels;
    AppState state(defaults, &panels);
    MainWindow window(state, {});
    window.resize(1400, 900);
    window.show();
    idle();

    // The project gets a .git/HEAD naming branch main, so GitHead has a file to read. The
    // HEAD-reads figure below then shows whether typing reads it again.
    QDir().mkpath(root + "/project/.git");
    QFile head(root + "/project/.git/HEAD");
    head.open(QIODevice::WriteOnly);
    head.write("ref: refs/heads/main\n");
    head.close();
    state.setCurrentProject(QUrl::fromLocalFile(root + "/project"));

    // The short run's file is still large enough to be read on a worker.
    const int lineCount = bench::sized(100000, 18000);
    const QString text = bigText(lineCount);
    const QString path = root + "/project/big.swift";
    bench::writeFileOrExit(path, text.toUtf8());
    bench::openAndWait(state, QUrl::fromLocalFile(path));
    auto* statusBar = qobject_cast<StatusBarView*>(window.workbench()->statusBar());
    DocumentRightStatus* right = statusBar->rightStatus();
    const DocumentPtr document = state.currentDocument();
    EditorTextView* textView = window.workbench()->editorArea()->editor()->container()->textView();
    QTextCursor cursor = textView->textCursor();
    // The caret goes 10 characters into the middle line, so the edits fall well inside the
    // document.
    cursor.setPosition(textView->document()->findBlockByNumber(lineCount / 2).position() + 10);
    textView->setTextCursor(cursor);
    textView->setFocus();
    idle();

    std::vector<double> fullScan;
    // The text ends with a line feed, so TextStatistics::lineCount is expected to give one more
    // than the lines written. For example, 100,000 lines give 100,001. Any other count stops the
    // run.
    for (int i = 0; i < bench::sized(11, 1); ++i) {
        QElapsedTimer timer;
        timer.start();
        const qsizetype lines = TextStatistics::lineCount(document->content());
        fullScan.push_back(ms(timer));
        if (lines != lineCount + 1) {
            std::fprintf(stderr, "wrong line count %lld\n", static_cast<long long>(lines));
            std::exit(1);
        }
    }

    // These counters are read before typing. The report prints how much each grew.
    const int headsBefore = GitHead::headReads();
    const int tabsBefore = TabItemView::tabsBuilt();
    const qsizetype scannedBefore = DocumentLineCount::charactersScanned();
    std::vector<double> recount;
    std::vector<double> caret;
    const int keystrokes = bench::sized(41, 10);
    for (int i = 0; i < keystrokes; ++i) {
        // Every tenth key (i % 10 == 9) is a line feed, so the line count really changes. The
        // other keys are letters a to z.
        typeCharacter(textView, i % 10 == 9 ? QChar(u'\n') : QChar(u'a' + i % 26));
        // The status bar's recount after the edit (queued; run here to time it alone).
        QElapsedTimer timer;
        timer.start();
        // The recount is queued after an edit. flushLineCount runs it now, and the LayoutRequest
        // is sent straight to the status bar, so the sample holds only the recount and the bar's
        // relayout. idle then drains the rest, untimed.
        right->flushLineCount();
        QCoreApplication::sendPostedEvents(statusBar, QEvent::LayoutRequest);
        recount.push_back(ms(timer));
        idle();
        // A caret move as the editor reports it, and the bar's relayout if any.
        CursorPosition moved = document->cursorPosition();
        moved.column += 1;
        timer.restart();
        document->setCursorPosition(moved);
        QCoreApplication::sendPostedEvents(statusBar, QEvent::LayoutRequest);
        caret.push_back(ms(timer));
    }
    idle();
    // This is the line-count text the status bar shows after typing, printed in the heading.
    const QString linesShown = right->statisticsMenu()->text();

    std::vector<double> counting;
    for (int i = 0; i < bench::sized(7, 1); ++i) {
        QElapsedTimer timer;
        timer.start();
        TextStatistics::charactersAndWords(document->content());
        counting.push_back(ms(timer));
    }
    std::vector<double> statistics;
    for (int i = 0; i < bench::sized(7, 1); ++i) {
        QElapsedTimer timer;
        timer.start();
        // Each round builds a new menu and pops it up. The time covers building and showing but
        // not hiding.
        QMenu* menu = right->statisticsMenu()->buildMenu();
        menu->popup(QPoint(100, 100));
        statistics.push_back(ms(timer));
        menu->hide();
        idle();
    }

    std::printf("%d-line document, %.1f MB (\"%s\" after typing)\n", lineCount,
                double(text.toUtf8().size()) / 1e6, qPrintable(linesShown));
    std::printf("  full line scan (for reference)        %7.3f ms\n", median(fullScan));
    // This figure is the sum of two medians, not the median of per-key sums.
    std::printf("  status bar per typed character        %7.3f ms   (goal <= 0.5)\n",
                median(recount) + median(caret));
    std::printf("    of which line recount               %7.3f ms\n", median(recount));
    std::printf("  status bar per caret move             %7.3f ms   (goal <= 0.1)\n", median(caret));
    std::printf("  characters scanned per keystroke      %7.1f\n",
                double(DocumentLineCount::charactersScanned() - scannedBefore) / keystrokes);
    std::printf("  HEAD reads per keystroke              %7.1f      (goal 0; HEAD is watched)\n",
                double(GitHead::headReads() - headsBefore) / keystrokes);
    std::printf("  tabs built while typing               %7d      (goal 0)\n",
                TabItemView::tabsBuilt() - tabsBefore);
    std::printf("  statistics menu opened                %7.3f ms   (goal <= 50)\n", median(statistics));
    std::printf("    of which counting characters, words %7.3f ms\n", median(counting));
    std::fflush(stdout);
}

// Only a TabBarView is built here, so these figures belong to the tab bar alone. The snippets
// alternate between Python and JSON.
void manyDocuments(const QString& root) {
    UserDefaults defaults(root + "/many.ini");
    NoPanels panels;
    AppState state(defaults, &panels);
    TabBarView bar(state);
    bar.resize(1200, 40);
    bar.show();
    idle();
    const int documents = bench::sized(300, 30);
    for (int i = 0; i < documents; ++i)
        state.openSnippet(QStringLiteral("print(%1)\n").arg(i), i % 2 ? Language::python : Language::json,
                          std::nullopt);
    idle();

    std::vector<double> switching;
    for (int i = 0; i < bench::sized(41, 5); ++i) {
        QElapsedTimer timer;
        timer.start();
        // Stepping by 37 jumps across the bar: 0, 37, 74, and so on. Since 37 and 300 share no
        // factor, no index repeats within 300 steps.
        state.setCurrentDocumentIndex((i * 37) % documents);
        idle();
        switching.push_back(ms(timer));
    }

    std::vector<double> opening;
    for (int i = 0; i < bench::sized(21, 3); ++i) {
        QElapsedTimer timer;
        timer.start();
        // Closing the last index after each new tab keeps the document count the same at the start
        // of every round.
        state.createNewTab(); // the 301st
        idle();
        opening.push_back(ms(timer));
        state.closeTab(int(state.documents().size()) - 1);
        idle();
    }

    const int tabsBefore = TabItemView::tabsBuilt();
    const DocumentPtr current = state.currentDocument();
    // Content is changed on the document directly, 50 times, and only the number of tabs built is
    // counted from it.
    for (int i = 0; i < bench::sized(50, 5); ++i) {
        current->setContent(current->content() + QChar(u'x'));
        idle();
    }
    std::printf("%d documents\n", documents);
    std::printf("  switching tabs (tab bar)              %7.3f ms   (goal <= 3)\n", median(switching));
    std::printf("  opening the 301st (tab bar)           %7.3f ms   (goal <= 3)\n", median(opening));
    std::printf("  tabs built by typed characters        %7d      (goal 0)\n",
                TabItemView::tabsBuilt() - tabsBefore);
}

} // namespace

int main(int argc, char** argv) {
    // QTemporaryDir deletes the folder and everything in it when main returns.
    QTemporaryDir root;
    // Preferences and themes of this run stay in a folder of its own.
    for (const char* name : {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME"})
        qputenv(name, root.path().toUtf8());
    bench::offscreenUnlessSet();
    QApplication app(argc, argv);
    // Each part builds its own AppState with its own preferences file, so the first leaves no
    // documents for the second.
    largeDocument(root.path());
    manyDocuments(root.path());
    return 0;
}
