// The History tab and the commit detail through the real panel and the real git.
#include "Eventually.h"
#include "ScmFixture.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"
#include "Views/SourceControl/CommitDetailView.h"
#include "Views/SourceControl/CommitRow.h"
#include "Views/SourceControl/DiffCanvas.h"
#include "Views/SourceControl/DiffViewer.h"
#include "Views/SourceControl/TabStripButton.h"

#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QPaintEngine>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>
#include <climits>

using namespace scm;

namespace {

// Clicks the History tab button, waits for the panel's git work to settle, then requires that the
// tab exists; a fatal assertion here ends only this helper, so the calling test keeps running
// after it.
void showHistory(Panel& p) {
    QTest::mouseClick(p.view->tabButton(SourceControlTab::history), Qt::LeftButton);
    settlePanelGit();
    ASSERT_NE(p.history(), nullptr);
}

// Triggers the first limit-menu action whose text matches exactly, then settles git so the list
// has reloaded before the caller checks it. If no label matches, a non-fatal failure is recorded
// and nothing is triggered.
void chooseFromMenu(HistoryTab& tab, const QString& label) {
    for (QAction* action : tab.limitMenuButton()->menu()->actions()) {
        if (action->text() == label) {
            action->trigger();
            settlePanelGit();
            return;
        }
    }
    ADD_FAILURE() << "no menu item " << label.toStdString();
}

// Collects the limit menu's action texts in menu order, so the caller can compare the choices and
// their order as one list.
QStringList menuLabels(const HistoryTab& tab) {
    QStringList labels;
    for (QAction* action : tab.limitMenuButton()->menu()->actions())
        labels << action->text();
    return labels;
}

// A paint device that keeps each text drawn on it with its font and colour.
class TextRecorder : public QPaintDevice {
public:
    struct Text {
        QString text;
        QFont font;
        QColor colour;
    };
    // One entry is appended per drawTextItem call, in drawing order, so the same string drawn
    // twice appears twice.
    QList<Text> texts;

    // The engine keeps only a reference back to this device, which it uses to append each drawn
    // text to `texts`.
    TextRecorder() : m_engine(*this) {}
    // paintEngine() is const but must hand out a non-const engine, which is why m_engine is
    // mutable.
    QPaintEngine* paintEngine() const override { return &m_engine; }

protected:
    // QPainter reads these metrics when it begins on the device: a fixed 400 by 100 surface at 96
    // dpi and depth 32. Any metric not listed reports 0.
    int metric(PaintDeviceMetric m) const override {
        switch (m) {
        case PdmWidth:
            return 400;
        case PdmHeight:
            return 100;
        case PdmDpiX:
        case PdmDpiY:
        case PdmPhysicalDpiX:
        case PdmPhysicalDpiY:
            return 96;
        case PdmDepth:
            return 32;
        case PdmNumColors:
            return INT_MAX;
        case PdmDevicePixelRatio:
            return 1;
        case PdmDevicePixelRatioScaled:
            // A device pixel ratio of 1, expressed in the scaled form that this metric asks for.
            return int(devicePixelRatioFScale());
        default:
            return 0;
        }
    }

private:
    // An engine that draws nothing and only records each text item; pixmaps, polygons and state
    // changes are accepted and ignored.
    class Engine : public QPaintEngine {
    public:
        explicit Engine(TextRecorder& device) : QPaintEngine(AllFeatures), m_device(device) {}
        bool begin(QPaintDevice*) override { return true; }
        bool end() override { return true; }
        void updateState(const QPaintEngineState&) override {}
        void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
        void drawPolygon(const QPointF*, int, PolygonDrawMode) override {}
        // The colour is read from the painter's current pen at the moment the text is drawn, so it
        // reflects whatever pen the row set just before drawing that text.
        void drawTextItem(const QPointF&, const QTextItem& item) override {
            m_device.texts.append({item.text(), item.font(), painter()->pen().color()});
        }
        Type type() const override { return User; }

    private:
        TextRecorder& m_device;
    };
    mutable Engine m_engine;
};

} // namespace

// Paints one commit row into the recorder and checks the font and colour of each of its four
// texts.
TEST(CommitRow, paintsTheHashMonospacedInOrangeAndTheRestSmallAndSecondary) {
    CommitListModel model;
    const GitCommit commit{"0123456789abcdef0123456789abcdef01234567", "Ann Author", "2024-05-06",
                           "A summary of the change"};
    model.setCommits({commit});
    CommitRow rows(model);
    QStyleOptionViewItem option;
    option.rect = QRect(0, 0, 400, CommitRow::rowHeight);
    option.palette = QApplication::palette();
    TextRecorder device;
    {
        QPainter painter(&device);
        rows.paint(&painter, option, model.index(0));
    }
    // Returns the first recorded entry with exactly this text. A missing text records a failure
    // and yields null, which the ASSERT_TRUE below turns into a stop.
    auto drawn = [&](const QString& text) -> const TextRecorder::Text* {
        for (const TextRecorder::Text& t : device.texts) {
            if (t.text == text)
                return &t;
        }
        ADD_FAILURE() << "not painted: " << text.toStdString();
        return nullptr;
    };
    const auto* summary = drawn(commit.summary);
    // The row paints only the first seven characters of the 40-character id.
    const auto* hash = drawn("0123456");
    const auto* author = drawn(commit.author);
    const auto* date = drawn(commit.date);
    ASSERT_TRUE(summary && hash && author && date);
    EXPECT_EQ(summary->font, Fonts::system(12));
    EXPECT_EQ(hash->font.pixelSize(), 10);
    EXPECT_EQ(hash->font, Fonts::monospaced(10));
    // The expected colours come from the same palette the row was given, so the test holds on both
    // a light and a dark appearance.
    const bool dark = SystemColors::isDarkAppearance(option.palette);
    EXPECT_EQ(hash->colour, SystemColors::color(SystemColor::orange, dark));
    for (const auto* meta : {author, date}) {
        EXPECT_EQ(meta->font.pixelSize(), 10);
        EXPECT_EQ(meta->font, Fonts::system(10));
        EXPECT_EQ(meta->colour, SystemColors::secondary(option.palette));
    }
}

// 260 commits are more than the largest limit of 250, so each limit can be filled completely.
TEST(HistoryTab, limitsReloadAndStartAtFiftyEachTime) {
    Repo repo("history");
    repo.importCommits(260);
    Panel p(repo.path());
    showHistory(p);
    HistoryTab* tab = p.history();
    EXPECT_EQ(menuLabels(*tab), (QStringList{"25", "50", "100", "250"}));
    EXPECT_EQ(tab->limitMenuButton()->text(), "50");
    // This is fatal because the first() call below needs a non-empty list.
    ASSERT_EQ(tab->model()->rowCount(), 50);
    const GitCommit newest = tab->model()->commits().first();
    EXPECT_EQ(newest.id, repo.text({"rev-parse", "HEAD"}));
    EXPECT_EQ(newest.summary, "commit number 260");
    EXPECT_EQ(CommitRow::shortHash(newest.id), newest.id.left(7));

    chooseFromMenu(*tab, "250");
    EXPECT_EQ(tab->limitMenuButton()->text(), "250");
    EXPECT_EQ(tab->model()->rowCount(), 250);
    chooseFromMenu(*tab, "25");
    EXPECT_EQ(tab->model()->rowCount(), 25);

    // Choosing the limit in force reloads too: a commit made meanwhile shows up.
    repo.write("later.txt", "later\n");
    repo.commitAll("made later");
    // Until the next reload, the list still starts at the commit that was newest before.
    EXPECT_EQ(tab->model()->commits().first().summary, "commit number 260");
    chooseFromMenu(*tab, "25");
    EXPECT_EQ(tab->model()->commits().first().summary, "made later");
    repo.write("later.txt", "again\n");
    repo.commitAll("made again");
    // The reload button keeps the limit that is in force, so the list stays at 25 rows.
    QTest::mouseClick(tab->reloadButton(), Qt::LeftButton);
    settlePanelGit();
    EXPECT_EQ(tab->model()->commits().first().summary, "made again");
    EXPECT_EQ(tab->model()->rowCount(), 25);

    // Another tab and back: a new list at 50.
    QTest::mouseClick(p.view->tabButton(SourceControlTab::tags), Qt::LeftButton);
    settlePanelGit();
    showHistory(p);
    // Coming back to History builds a fresh tab, so the earlier choice of 25 is gone.
    EXPECT_EQ(p.history()->limit(), 50);
    EXPECT_EQ(p.history()->limitMenuButton()->text(), "50");
    EXPECT_EQ(p.history()->model()->rowCount(), 50);
}

// Two commits are made; the newest one is row 0 of the list and is the one clicked.
TEST(HistoryTab, commitDetailShowsOneCommitAndCopiesItsWholeHash) {
    Repo repo("detail");
    repo.write("a.txt", "first\n");
    repo.commitAll("first");
    repo.write("a.txt", "second line here\n");
    repo.commitAll("second");
    const QString sha = repo.text({"rev-parse", "HEAD"});
    Panel p(repo.path());
    showHistory(p);
    QListView& list = *p.history()->commitList();
    // Clicks the centre of row 0's rectangle in viewport coordinates, which is where the list
    // receives mouse clicks.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {},
                      list.visualRect(p.history()->model()->index(0)).center());

    EXPECT_EQ(p.view->historySha(), sha);
    CommitDetailView* sheet = p.view->commitSheet();
    ASSERT_NE(sheet, nullptr);
    EXPECT_TRUE(sheet->isVisible());
    // The title shows the first ten characters of the id, while the copy below gives the whole id.
    EXPECT_EQ(sheet->titleLabel()->text(), "Commit " + sha.left(10));
    // The diff may reach the viewer some time after the click, so this waits until the added line
    // appears.
    ASSERT_EVENTUALLY(sheet->viewer()->diffText().contains("+second line here"));
    EXPECT_TRUE(sheet->viewer()->diffText().contains(sha.toUtf8()));
    // git's header stands above the files, line by line as git printed it.
    DiffCanvas* canvas = sheet->viewer()->canvas();
    // Selecting everything and reading the selection gives the lines as they are displayed, not as
    // they are stored.
    canvas->selectAll();
    const QStringList shown = canvas->selectedText().split(u'\n');
    ASSERT_GE(shown.size(), 6);
    EXPECT_EQ(shown[0], "commit " + sha);
    EXPECT_TRUE(shown[1].startsWith("Author: ")) << shown[1].toStdString();
    EXPECT_TRUE(shown[2].startsWith("Date: ")) << shown[2].toStdString();
    // shown[3] is the blank line that follows git's header, and git indents the commit message by
    // four spaces.
    EXPECT_EQ(shown[4], "    second");
    // The header row stays raw text; it is not parsed as a diff row.
    EXPECT_EQ(canvas->rowList().rows.value(0).kind, DiffRowKind::raw);

    QTest::mouseClick(sheet->copyButton(), Qt::LeftButton);
    settlePanelGit();
    // The fake dialogs record every copied string, and this checks for exactly one: the full
    // 40-character id.
    EXPECT_EQ(p.dialogs.copied, QStringList{sha});

    QTest::mouseClick(sheet->closeButton(), Qt::LeftButton);
    settlePanelGit();
    // Closing clears the selected commit and removes the sheet.
    EXPECT_EQ(p.view->historySha(), std::nullopt);
    EXPECT_EQ(p.view->commitSheet(), nullptr);
}

// A repository with no commits: HEAD names main, but no commit exists yet.
TEST(HistoryTab, mendUnbornBranchShowsNoCommitsYetWithoutAnError) {
    Repo repo("unborn");
    Panel p(repo.path());
    EXPECT_EQ(p.view->branchLabel()->text(), "main");
    showHistory(p);
    // Lets the view apply its pending visibility changes before they are checked.
    processEvents();
    EXPECT_TRUE(p.history()->emptyLabel()->isVisible());
    EXPECT_EQ(p.history()->emptyLabel()->text(), "No commits yet");
    EXPECT_FALSE(p.history()->commitList()->isVisible());
    // An empty history must not leave an error behind, in either the git state or the error line.
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_FALSE(p.view->errorLine()->isVisible());
}
