// One tab per document, kept across changes of the list; closing asks first.
#include "App/AppState.h"
#include "Eventually.h"
#include "Features/Tabs/TabManager.h"
#include "Services/FileReveal.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/TabBar/TabBarView.h"
#include "Views/TabBar/TabItemView.h"
#include "views/TestState.h"

#include <QAbstractButton>
#include <QAction>
#include <QMenu>
#include <QPointer>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

using kelvotest::flushDeletes;
using kelvotest::TestState;
using Answer = UnsavedChangesAnswer;

namespace {

// Records copies and reveals in the fixture through the seams, instead of using the clipboard or a
// file manager.
struct Fixture {
    TestState t;
    AppState& state = t.state;
    QStringList copied;
    QStringList revealed;
    std::unique_ptr<TabBarView> bar;
    Fixture() {
        TabBarView::Seams seams;
        seams.copyText = [this](const QString& text) { copied << text; };
        seams.reveal = [this](const QString& path) { revealed << path; };
        bar = std::make_unique<TabBarView>(state, seams);
        bar->resize(900, 40);
        bar->show();
    }
    // QList::value gives null for an index out of range, so a missing tab shows up as null rather
    // than a crash.
    TabItemView* tab(int i) { return bar->tabs().value(i); }
    QStringList titles() {
        QStringList list;
        for (TabItemView* t : bar->tabs())
            list << t->title();
        return list;
    }
    // Builds the tab's context menu afresh on every call and returns the entry with this exact
    // text, or fails.
    QAction* menuEntry(int i, const QString& text) {
        for (QAction* a : tab(i)->buildContextMenu()->actions()) {
            if (a->text() == text)
                return a;
        }
        ADD_FAILURE() << text.toStdString();
        return nullptr;
    }
    // Opens count files named f0.txt upward, each holding "x" and left unmodified until a test
    // edits it.
    void modifiedFiles(int count) {
        for (int i = 0; i < count; ++i)
            state.openFile(t.file(QString("f%1.txt").arg(i), "x"));
    }
};

} // namespace

TEST(TabBar, tabsAndSeparatorsBetweenThem) {
    Fixture f;
    EXPECT_TRUE(f.bar->tabs().isEmpty());
    EXPECT_TRUE(f.bar->visibleSeparators().isEmpty());
    EXPECT_FALSE(f.bar->newTabButton()->isHidden());
    for (int count = 1; count <= 3; ++count) {
        QTest::mouseClick(f.bar->newTabButton(), Qt::LeftButton);
        EXPECT_EQ(f.bar->tabs().size(), count);
        // n tabs show n - 1 separators, one between each pair of neighbours.
        EXPECT_EQ(f.bar->visibleSeparators().size(), count - 1);
    }
    EXPECT_EQ(f.titles(), QStringList({"Untitled", "Untitled", "Untitled"}));
    // The newest tab is the selected one.
    EXPECT_TRUE(f.tab(2)->isSelected());
    // In order, left to right, with the plus button after the last tab.
    EXPECT_LT(f.tab(0)->x(), f.tab(1)->x());
    EXPECT_LT(f.tab(2)->x(), f.bar->newTabButton()->x());
}

TEST(TabBar, badgeFollowsTheLanguage) {
    Fixture f;
    struct Case {
        Language language;
        const char* symbol;
        std::optional<SystemColor> color;
    };
    // Each case gives the badge symbol and an optional system color. Without a color, the
    // palette's secondary color is expected.
    const Case cases[] = {
        {Language::plainText, "doc", std::nullopt},
        {Language::python, "chevron.left.forwardslash.chevron.right", SystemColor::blue},
        {Language::go, "doc", std::nullopt},
        {Language::swift, "swift", SystemColor::orange},
        {Language::typescript, "curlybraces", SystemColor::blue},
        {Language::javascript, "curlybraces", SystemColor::yellow},
        {Language::json, "doc.text", SystemColor::green},
        {Language::html, "chevron.left.forwardslash.chevron.right", SystemColor::red},
        {Language::css, "paintbrush", SystemColor::purple},
        {Language::markdown, "doc.richtext", SystemColor::cyan},
        {Language::shell, "terminal", SystemColor::green},
    };
    f.state.createNewTab();
    TabItemView* tab = f.tab(0);
    const DocumentPtr d = f.state.currentDocument();
    for (const Case& c : cases) {
        SCOPED_TRACE(Languages::caseName(c.language).toStdString());
        d->setExplicitLanguage(c.language);
        EXPECT_EQ(tab->badgeSymbol(), c.symbol);
        EXPECT_EQ(tab->property(Symbols::propertyName).toString(), c.symbol);
        // The expected system color depends on whether the tab's palette is a dark appearance.
        const QColor expected =
            c.color ? SystemColors::color(*c.color, SystemColors::isDarkAppearance(tab->palette()))
                    : SystemColors::secondary(tab->palette());
        EXPECT_EQ(tab->languageColor(), expected);
    }
    EXPECT_EQ(f.tab(0), tab); // changed in place
}

TEST(TabBar, modifiedDotAndTitleFollowTheDocumentInPlace) {
    Fixture f;
    f.state.openFile(f.t.file("a.txt", "a"));
    TabItemView* tab = f.tab(0);
    // The count of built tabs, so edits and the save can be shown to build none.
    const int built = TabItemView::tabsBuilt();
    const DocumentPtr d = f.state.currentDocument();
    d->setContent("ab");
    d->setContent("abc");
    EXPECT_EQ(tab->title(), "a.txt *");
    EXPECT_TRUE(tab->showsModifiedDot());
    f.state.saveCurrentDocument();
    EXPECT_EQ(tab->title(), "a.txt");
    EXPECT_FALSE(tab->showsModifiedDot());
    // Neither edits nor the save built a new tab.
    EXPECT_EQ(TabItemView::tabsBuilt(), built);
    EXPECT_EQ(f.tab(0), tab);
}

TEST(TabBar, closeButtonShowsWhileHoveredOrSelected) {
    Fixture f;
    f.state.createNewTab();
    f.state.createNewTab();
    TabItemView* other = f.tab(0);
    TabItemView* selected = f.tab(1);
    EXPECT_TRUE(selected->closeButtonVisible());
    EXPECT_FALSE(other->closeButtonVisible());
    // The close button's place is taken before hovering, to show that it keeps its place while
    // invisible.
    const QRect place = other->closeButtonRect();
    QTest::mouseMove(other, other->rect().center());
    ASSERT_EVENTUALLY(other->isHovered());
    EXPECT_TRUE(other->closeButtonVisible());
    EXPECT_EQ(other->closeButtonRect(), place); // it kept its place while invisible

    // The middle button closes nothing, on the tab or on its close button.
    for (const QPoint at : {QPoint(20, other->height() / 2), other->closeButtonRect().center()})
        QTest::mouseClick(other, Qt::MiddleButton, {}, at);
    EXPECT_EQ(f.state.documents().size(), 2);

    // A click on the tab selects it; one on its close button closes it.
    QTest::mouseClick(other, Qt::LeftButton, {}, QPoint(20, other->height() / 2));
    // The left click at x 20 falls outside the close button, so it selects instead of closing.
    EXPECT_EQ(f.state.currentDocumentIndex(), 0);
    EXPECT_TRUE(other->isSelected());
    EXPECT_FALSE(selected->isSelected());
    QTest::mouseClick(other, Qt::LeftButton, {}, other->closeButtonRect().center());
    EXPECT_EQ(f.state.documents().size(), 1);
    // The tab object of the surviving document is kept.
    EXPECT_EQ(f.tab(0), selected);
}

TEST(TabBar, contextMenuEntriesAndFileActions) {
    Fixture f;
    f.state.createNewTab();
    QStringList entries;
    for (QAction* a : f.tab(0)->buildContextMenu()->actions())
        entries << (a->isSeparator() ? "-" : a->text()) + (a->isEnabled() ? "" : " (disabled)");
    EXPECT_EQ(entries, QStringList({"Close", "Close Others", "Close All", "-", "Copy Path (disabled)",
                                    "Reveal in File Manager (disabled)"}));
    f.menuEntry(0, "Copy Path")->trigger(); // disabled ones do nothing even when run
    EXPECT_TRUE(f.copied.isEmpty());

    // A file deleted since it was opened: its path is still copied and revealed.
    const QUrl url = f.t.file("name with <b> & space.txt");
    f.state.openFile(url);
    QFile::remove(url.toLocalFile());
    EXPECT_TRUE(f.menuEntry(1, "Copy Path")->isEnabled());
    f.menuEntry(1, "Copy Path")->trigger();
    f.menuEntry(1, "Reveal in File Manager")->trigger();
    EXPECT_EQ(f.copied, QStringList({url.toLocalFile()}));
    EXPECT_EQ(f.revealed, QStringList({url.toLocalFile()}));
}

TEST(TabBar, revealPlansWhatItCanShow) {
    TestState t;
    const QString file = t.file("here.txt").toLocalFile();
    // An existing file is shown itself; a missing file whose folder still exists opens that
    // folder; with the folder gone too, there is nothing to show.
    EXPECT_EQ(FileReveal::plan(file), FileReveal::Step::showItem);
    EXPECT_EQ(FileReveal::plan(t.dir.path() + "/deleted.txt"), FileReveal::Step::openFolder);
    EXPECT_EQ(FileReveal::plan(t.dir.path() + "/gone/deleted.txt"), FileReveal::Step::nothing);
}

TEST(TabBar, closeOthersAsksOnlyAboutTheOthersAndCancelKeepsEverything) {
    Fixture f;
    f.modifiedFiles(5);
    // Documents 1, 2 and 4 are modified, tab 2 is the one kept, and the current tab is 3.
    f.state.documents()[1]->setContent("changed 1");
    f.state.documents()[2]->setContent("changed 2"); // the kept one: never asked about
    f.state.documents()[4]->setContent("changed 4");
    f.state.setCurrentDocumentIndex(3);
    const QList<TabItemView*> before = f.bar->tabs();
    f.t.panels.answers = {Answer::save, Answer::cancel};

    f.menuEntry(2, "Close Others")->trigger();
    // f1 is saved and written, then cancelling f4 stops the whole close. No tab closes, not even
    // f0 or f3, which needed no question.
    EXPECT_EQ(f.t.panels.asked, QStringList({"f1.txt", "f4.txt"}));
    EXPECT_EQ(kelvotest::readFile(f.t.dir.path() + "/f1.txt"), QByteArray("changed 1"));
    EXPECT_EQ(f.state.documents().size(), 5);
    EXPECT_EQ(f.state.currentDocumentIndex(), 3);
    EXPECT_EQ(f.bar->tabs(), before);

    // f1 is now saved, so only f4 is asked about and this one answer is enough.
    f.t.panels.answers = {Answer::dontSave};
    f.menuEntry(2, "Close Others")->trigger();
    ASSERT_EQ(f.state.documents().size(), 1);
    EXPECT_EQ(f.state.currentDocument()->displayName(), "f2.txt");
    // The kept tab is the same object it was before, and it becomes selected.
    EXPECT_EQ(f.bar->tabs(), QList<TabItemView*>({before[2]}));
    EXPECT_TRUE(f.tab(0)->isSelected());
}

TEST(TabBar, aFailedSaveKeepsItsTab) {
    Fixture f;
    f.modifiedFiles(2);
    f.state.documents()[0]->setContent("changed");
    QFile::remove(f.t.dir.path() + "/f0.txt");
    QDir().mkdir(f.t.dir.path() + "/f0.txt"); // now a folder: the save fails
    f.t.panels.answers = {Answer::save};
    // Close All stops at the failed save, so both tabs remain.
    f.menuEntry(0, "Close All")->trigger();
    EXPECT_EQ(f.state.documents().size(), 2);
    f.t.panels.answers = {Answer::save};
    f.menuEntry(0, "Close")->trigger();
    EXPECT_EQ(f.state.documents().size(), 2);
    EXPECT_TRUE(f.state.documents()[0]->isModified());

    f.t.panels.answers = {Answer::dontSave};
    f.menuEntry(1, "Close All")->trigger();
    EXPECT_TRUE(f.state.documents().isEmpty());
    // With every tab closed, the current index is 0.
    EXPECT_EQ(f.state.currentDocumentIndex(), 0);
    EXPECT_TRUE(f.bar->tabs().isEmpty());
}

TEST(TabBar, hundredsOfTabsAreKeptAndReachable) {
    Fixture f;
    for (int i = 0; i < 500; ++i)
        f.state.openSnippet(QString::number(i), Language::plainText, std::nullopt);
    ASSERT_EQ(f.bar->tabs().size(), 500);
    const QList<TabItemView*> before = f.bar->tabs();
    const int built = TabItemView::tabsBuilt();

    f.state.setCurrentDocumentIndex(10);
    // The current tab is 10. Closing tab 0 moves it to index 9, and the new tab then becomes
    // current at the end.
    f.state.closeTab(0);
    f.state.createNewTab();
    EXPECT_EQ(TabItemView::tabsBuilt(), built + 1);
    // Exactly one tab is built, and the other 499 are the old objects shifted one place left.
    EXPECT_EQ(f.bar->tabs().mid(0, 499), before.mid(1));
    EXPECT_TRUE(f.bar->tabs()[9]->isSelected() == false && f.bar->tabs()[499]->isSelected());

    // The plain wheel scrolls the tabs sideways.
    QCoreApplication::processEvents();
    QScrollBar* bar = f.bar->scrollArea()->horizontalScrollBar();
    ASSERT_GT(bar->maximum(), 0);
    bar->setValue(0);
    // A wheel turn of one notch down (angle delta 0, -120) with no modifier, which must move the
    // horizontal bar right from 0.
    QWheelEvent wheel(QPointF(100, 20), f.bar->mapToGlobal(QPointF(100, 20)), {}, QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(f.bar->scrollArea()->viewport(), &wheel);
    EXPECT_GT(bar->value(), 0);
}

// TabManager on its own: tabs are known by id, and selection moves to a neighbour when the
// selected tab closes.
TEST(TabManager, addsSelectsAndCloses) {
    TabManager tabs;
    const auto a = std::make_shared<Document>("a");
    const auto b = std::make_shared<Document>("b");
    const auto c = std::make_shared<Document>("c");
    const QUuid idA = tabs.addTab(a);
    const QUuid idB = tabs.addTab(b);
    const QUuid idC = tabs.addTab(c);
    EXPECT_EQ(tabs.tabs().size(), 3);
    EXPECT_EQ(tabs.selectedTabId(), idC);
    // Adding a document that is already there returns its old id and selects it.
    EXPECT_EQ(tabs.addTab(a), idA); // already there: selected, not added twice
    EXPECT_EQ(tabs.tabs().size(), 3);
    EXPECT_EQ(tabs.selectedTabId(), idA);

    tabs.selectTab(QUuid::createUuid()); // unknown: nothing changes
    EXPECT_EQ(tabs.selectedTabId(), idA);
    tabs.closeTab(idA); // the selected one: its right neighbour follows
    EXPECT_EQ(tabs.selectedTabId(), idB);
    tabs.selectTab(idC);
    tabs.closeTab(idC); // the last one: its left neighbour follows
    EXPECT_EQ(tabs.selectedTabId(), idB);
    tabs.closeTab(idB);
    EXPECT_TRUE(tabs.tabs().isEmpty());
    // With no tabs left, nothing is selected.
    EXPECT_EQ(tabs.selectedTabId(), std::nullopt);
}
