// The sidebar in the real main window: tabs, the Explorer tree over a throw-away
// repository, the Search tab, and what comes back after hiding the sidebar.
#include "App/AppState.h"
#include "Eventually.h"
#include "Features/ProjectSearch/ProjectSearch.h"
#include "Features/SourceControl/GitService.h"
#include "GitWaiting.h"
#include "Models/Document.h"
#include "QtPrinters.h"
#include "Services/Console.h"
#include "Services/PathUtilities.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"
#include "Views/MainWindow.h"
#include "Views/MainWindowLayout.h"
#include "Views/Sidebar/ExtensionsView.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/FileTreeView.h"
#include "Views/Sidebar/ProjectSearchView.h"
#include "Views/Sidebar/SearchResultsModel.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/WorkbenchView.h"

#include <QAbstractItemModelTester>
#include <QDir>
#include <QFile>
#include <QIdentityProxyModel>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMimeData>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QToolButton>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

using kelvotest::runProgram;
using kelvotest::writeFile;

namespace {

class FolderPanels : public FilePanels {
public:
    std::optional<QUrl> folder;
    int folderAsked = 0;
    QList<QUrl> chooseFilesAndFolders() override { return {}; }
    std::optional<QUrl> chooseSaveLocation() override { return std::nullopt; }
    UnsavedChangesAnswer askToSaveChanges(const QString&) override { return UnsavedChangesAnswer::dontSave; }
    std::optional<QUrl> chooseFolder() override {
        ++folderAsked;
        return folder;
    }
};

struct Fixture {
    QTemporaryDir dir{kelvotest::testHome() + "/sidebar-XXXXXX"};
    UserDefaults defaults{dir.path() + "/preferences.ini"};
    FolderPanels panels;
    AppState state{defaults, &panels};
    MainWindow window{state, {}};

    Fixture() {
        window.resize(1200, 800);
        window.show();
    }
    SidebarView* sidebar() const { return qobject_cast<SidebarView*>(window.workbench()->sidebar()); }
    FileTreeView* tree() const { return qobject_cast<FileTreeView*>(sidebar()->panel()); }
    QString folder(const QString& name) const {
        const QString path = dir.path() + "/" + name;
        QDir().mkpath(path);
        return path;
    }
};

QStringList rowNames(const FileTreeModel& model, const QModelIndex& parent = {}) {
    QStringList names;
    for (int row = 0; row < model.rowCount(parent); ++row)
        names << model.index(row, 0, parent).data().toString();
    return names;
}

QString badgeOf(const FileTreeModel& model, const QString& name, const QModelIndex& parent = {}) {
    const int row = int(rowNames(model, parent).indexOf(name));
    return model.index(row, 0, parent).data(FileTreeModel::BadgeTextRole).toString();
}

void clickRow(QAbstractItemView* view, const QModelIndex& index) {
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
}

void git(const QString& repo, const QStringList& args) {
    QByteArray out;
    ASSERT_EQ(runProgram("git", args, repo, &out), 0) << out.toStdString();
}

void flushDeletes() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void dropFolder(QWidget* target, const QUrl& url) {
    QMimeData mime;
    mime.setUrls({url});
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &mime, Qt::LeftButton, {});
    QCoreApplication::sendEvent(target, &drop);
}

} // namespace

TEST(Sidebar, fourTabButtonsSelectTheOnlyPanelThatExists) {
    Fixture f;
    SidebarView* sidebar = f.sidebar();
    ASSERT_NE(sidebar, nullptr);
    EXPECT_EQ(sidebar->selectedTab(), SidebarTab::files);
    const char* tips[] = {"Explorer", "Search", "Source Control", "Extensions"};
    const char* symbols[] = {"doc.text", "magnifyingglass", "arrow.triangle.branch", "puzzlepiece.extension"};
    const char* panels[] = {"fileTreeView", "projectSearchView", "sourceControlPanel", "extensionsView"};
    for (SidebarTab tab : SidebarTabs::allCases()) {
        QToolButton* button = sidebar->tabButton(tab);
        EXPECT_EQ(button->toolTip(), QLatin1String(tips[int(tab)]));
        EXPECT_EQ(button->property("symbolName").toString(), QLatin1String(symbols[int(tab)]));
        EXPECT_EQ(button->size(), QSize(32, 32));
        QTest::mouseClick(button, Qt::LeftButton);
        flushDeletes();
        EXPECT_EQ(sidebar->selectedTab(), tab);
        EXPECT_TRUE(button->property("selected").toBool());
        EXPECT_EQ(sidebar->panel()->objectName(), QLatin1String(panels[int(tab)]));
        for (const char* other : panels) {
            if (other != panels[int(tab)])
                EXPECT_EQ(sidebar->findChild<QWidget*>(other), nullptr) << other;
        }
    }
    auto* extensions = qobject_cast<ExtensionsView*>(sidebar->panel());
    ASSERT_NE(extensions, nullptr);
    QStringList texts;
    for (QLabel* label : extensions->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains("Extensions"));
    EXPECT_TRUE(texts.contains("Coming soon..."));
}

TEST(Sidebar, endToEndThroughTheTreeTheSearchAndHidingTheSidebar) {
    Fixture f;
    const QString repo = f.folder("proj");
    git(repo, {"init", "-q"});
    writeFile(repo + "/src/main.c", "int main() { return 0; }\n");
    writeFile(repo + "/zeta.txt", "z\n");
    writeFile(repo + "/Beta/kept.txt", "k\n");
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "start"});
    writeFile(repo + "/src/main.c", "int main() { return needle; }\n");
    writeFile(repo + "/alpha.txt", "an untracked needle\n");
    writeFile(repo + "/.hidden", "needle\n");

    // Opening the folder runs no git: no repository is open and the rows carry no marks.
    FileTreeView* tree = f.tree();
    ASSERT_NE(tree, nullptr);
    EXPECT_TRUE(tree->showsEmptyState());
    f.state.setCurrentProject(QUrl::fromLocalFile(repo));
    EXPECT_FALSE(tree->showsEmptyState());
    EXPECT_EQ(tree->header()->text(), "proj");
    ASSERT_EVENTUALLY_EQ(rowNames(*tree->model()), (QStringList{"Beta", "src", "alpha.txt", "zeta.txt"}));
    QTest::qWait(50);
    EXPECT_EQ(f.state.git().repoURL(), std::nullopt);
    EXPECT_EQ(badgeOf(*tree->model(), "src"), "");

    // The Source Control panel opens the repository; back in the Explorer the marks come
    // from the status it read.
    QTest::mouseClick(f.sidebar()->tabButton(SidebarTab::sourceControl), Qt::LeftButton);
    gitwait::settle(f.state.git());
    EXPECT_EQ(f.state.git().repoURL(), repo);
    QTest::mouseClick(f.sidebar()->tabButton(SidebarTab::files), Qt::LeftButton);
    flushDeletes();
    tree = f.tree();
    ASSERT_NE(tree, nullptr);
    FileTreeModel& model = *tree->model();
    ASSERT_EVENTUALLY_EQ(rowNames(model), (QStringList{"Beta", "src", "alpha.txt", "zeta.txt"}));
    ASSERT_TRUE(QTest::qWaitFor([&] { return badgeOf(model, "src") == "M"; }));
    EXPECT_EQ(badgeOf(model, "alpha.txt"), "U");
    EXPECT_EQ(badgeOf(model, "zeta.txt"), "");
    EXPECT_EQ(badgeOf(model, "Beta"), "");

    // A click expands a folder; a click on a file opens it.
    const QModelIndex src = model.index(1, 0);
    clickRow(tree->list(), src);
    ASSERT_EVENTUALLY_EQ(rowNames(model, src), QStringList{"main.c"});
    EXPECT_TRUE(tree->list()->isExpanded(src));
    EXPECT_EQ(badgeOf(model, "main.c", src), "M");
    clickRow(tree->list(), model.index(0, 0, src));
    ASSERT_NE(f.state.currentDocument(), nullptr);
    EXPECT_EQ(f.state.currentDocument()->fileURL(), QUrl::fromLocalFile(repo + "/src/main.c"));

    // The mark follows the status.
    git(repo, {"add", "alpha.txt"});
    gitwait::steps(f.state.git()).refreshStatus();
    EXPECT_EQ(badgeOf(model, "alpha.txt"), "A");

    // Search: typing alone finds nothing; Return does; a click opens the hit's file.
    QTest::mouseClick(f.sidebar()->tabButton(SidebarTab::search), Qt::LeftButton);
    auto* search = qobject_cast<ProjectSearchView*>(f.sidebar()->panel());
    ASSERT_NE(search, nullptr);
    EXPECT_EQ(search->field()->placeholderText(), "Search in files");
    EXPECT_TRUE(search->noResultsLabel()->isVisible());
    QTest::keyClicks(search->field(), "NEEDLE");
    QCoreApplication::processEvents();
    EXPECT_EQ(search->results()->rowCount(), 0);
    QTest::keyClick(search->field(), Qt::Key_Return);
    ASSERT_EVENTUALLY_EQ(search->results()->rowCount(), 2);
    ASSERT_EVENTUALLY(!search->search()->isRunning());
    EXPECT_EQ(search->results()->rowCount(), 2); // the hidden file is not read
    EXPECT_TRUE(search->list()->isVisible());
    QModelIndex alphaHit;
    for (int row = 0; row < 2; ++row) {
        const QModelIndex hit = search->results()->index(row);
        if (hit.data(SearchResultsModel::FileNameRole).toString() == "alpha.txt")
            alphaHit = hit;
    }
    ASSERT_TRUE(alphaHit.isValid());
    EXPECT_EQ(alphaHit.data(SearchResultsModel::MatchLineRole).toString(), "an untracked needle");
    clickRow(search->list(), alphaHit);
    EXPECT_EQ(f.state.currentDocument()->fileURL(), QUrl::fromLocalFile(repo + "/alpha.txt"));

    // An empty query keeps the results.
    search->field()->clear();
    QTest::keyClick(search->field(), Qt::Key_Return);
    EXPECT_EQ(search->results()->rowCount(), 2);

    // Hiding and showing the sidebar starts it afresh on Explorer, with an empty search.
    f.state.setShowSidebar(false);
    flushDeletes();
    f.state.setShowSidebar(true);
    ASSERT_NE(f.sidebar(), nullptr);
    EXPECT_EQ(f.sidebar()->selectedTab(), SidebarTab::files);
    ASSERT_NE(f.tree(), nullptr);
    ASSERT_EVENTUALLY_EQ(rowNames(*f.tree()->model()), (QStringList{"Beta", "src", "alpha.txt", "zeta.txt"}));
    QTest::mouseClick(f.sidebar()->tabButton(SidebarTab::search), Qt::LeftButton);
    auto* fresh = qobject_cast<ProjectSearchView*>(f.sidebar()->panel());
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->field()->text().isEmpty());
    EXPECT_EQ(fresh->results()->rowCount(), 0);
}

TEST(Sidebar, openFolderAndADroppedFolderSetTheProject) {
    Fixture f;
    FileTreeView* tree = f.tree();
    ASSERT_TRUE(tree->showsEmptyState());
    EXPECT_EQ(tree->openFolderButton()->text(), "Open Folder…");

    // Cancelled: nothing changes.
    QTest::mouseClick(tree->openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(f.panels.folderAsked, 1);
    EXPECT_FALSE(f.state.currentProject());

    const QString chosen = f.folder("chosen");
    writeFile(chosen + "/one.txt", "1");
    f.panels.folder = QUrl::fromLocalFile(chosen);
    QTest::mouseClick(tree->openFolderButton(), Qt::LeftButton);
    EXPECT_EQ(f.state.currentProject(), QUrl::fromLocalFile(chosen));
    EXPECT_EQ(tree->header()->text(), "chosen");
    ASSERT_EVENTUALLY_EQ(rowNames(*tree->model()), QStringList{"one.txt"});

    // A dropped file is refused; a dropped folder becomes the project.
    dropFolder(tree, QUrl::fromLocalFile(chosen + "/one.txt"));
    EXPECT_EQ(f.state.currentProject(), QUrl::fromLocalFile(chosen));
    const QString dropped = f.folder("dropped");
    writeFile(dropped + "/two.txt", "2");
    dropFolder(tree, QUrl::fromLocalFile(dropped));
    EXPECT_EQ(f.state.currentProject(), QUrl::fromLocalFile(dropped));
    ASSERT_EVENTUALLY_EQ(rowNames(*tree->model()), QStringList{"two.txt"});

    f.state.setCurrentProject(std::nullopt);
    EXPECT_TRUE(tree->showsEmptyState());
}

// A file by the real bytes of its path, which need not be UTF-8.
void writeNative(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

// Names that are not UTF-8 show with U+FFFD, and a decoy named with U+FFFD sits beside
// each: every row still lists, opens and expands its own entry, in a project whose own
// name is not UTF-8 either.
TEST(Sidebar, entriesWhoseNamesAreNotUtf8ActOnTheirOwnFiles) {
    Fixture f;
    const QByteArray project = QFile::encodeName(f.dir.path()) + "/proj\xE9";
    ASSERT_EQ(::mkdir(project.constData(), 0755), 0);
    writeNative(project + "/caf\xE9.txt", "the real file\n");
    writeNative(project + "/caf\xEF\xBF\xBD.txt", "the decoy\n"); // "caf\uFFFD.txt"
    ASSERT_EQ(::mkdir((project + "/dir\xE9").constData(), 0755), 0);
    writeNative(project + "/dir\xE9/inside-real.txt", "r\n");
    ASSERT_EQ(::mkdir((project + "/dir\xEF\xBF\xBD").constData(), 0755), 0);
    writeNative(project + "/dir\xEF\xBF\xBD/inside-decoy.txt", "d\n");
    // A decoy of the project itself, which must not be what is listed.
    writeFile(f.dir.path() + u"/proj\uFFFD/wrong-project.txt"_qs, "w\n");

    FileTreeView* tree = f.tree();
    ASSERT_NE(tree, nullptr);
    f.state.setCurrentProject(PathUtilities::fileURL(project));
    EXPECT_EQ(tree->header()->text(), u"proj\uFFFD"_qs);
    FileTreeModel& model = *tree->model();
    // Checks every index, parent and row count the model hands out, after every change.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const QString fileName = u"caf\uFFFD.txt"_qs;
    const QString dirName = u"dir\uFFFD"_qs;
    ASSERT_EVENTUALLY_EQ(rowNames(model), (QStringList{dirName, dirName, fileName, fileName}));

    // Each file row opens its own file.
    QStringList opened;
    for (int row : {2, 3}) {
        const QModelIndex index = model.index(row, 0);
        const QByteArray bytes = model.item(index)->bytes();
        clickRow(tree->list(), index);
        const DocumentPtr document = f.state.currentDocument();
        ASSERT_NE(document, nullptr);
        EXPECT_EQ(PathUtilities::nativePath(document->fileURL()), bytes);
        opened << document->content();
    }
    opened.sort();
    EXPECT_EQ(opened, (QStringList{"the decoy\n", "the real file\n"}));

    // Each folder row lists its own folder, and only the one expanded comes back expanded.
    int realRow = -1;
    for (int row : {0, 1}) {
        if (model.item(model.index(row, 0))->bytes() == project + "/dir\xE9")
            realRow = row;
    }
    ASSERT_GE(realRow, 0);
    const QModelIndex real = model.index(realRow, 0);
    clickRow(tree->list(), real);
    ASSERT_EVENTUALLY_EQ(rowNames(model, real), QStringList{"inside-real.txt"});
    model.reload();
    ASSERT_EVENTUALLY_EQ(rowNames(model, model.index(realRow, 0)), QStringList{"inside-real.txt"});
    EXPECT_TRUE(model.index(realRow, 0).data(FileTreeModel::ExpandedRole).toBool());
    EXPECT_FALSE(model.index(1 - realRow, 0).data(FileTreeModel::ExpandedRole).toBool());
    EXPECT_EQ(model.rowCount(model.index(1 - realRow, 0)), 0);

    // A folder dropped by its real bytes becomes the project.
    dropFolder(tree, PathUtilities::fileURL(project + "/dir\xE9"));
    ASSERT_EVENTUALLY_EQ(rowNames(model), QStringList{"inside-real.txt"});
}

// In a real repository, a name that is not UTF-8 and its look-alike named with U+FFFD show
// the same text; only the one whose file changed carries the mark, either way round, and
// so does only the folder that holds it.
TEST(Sidebar, gitMarksGoToTheFileWhoseBytesGitNamed) {
    Fixture f;
    const QString repo = f.folder("marks");
    const QByteArray root = QFile::encodeName(repo);
    const QByteArray latin1 = "caf\xE9";
    const QByteArray lookAlike = "caf\xEF\xBF\xBD";
    for (const QByteArray& name : {latin1, lookAlike}) {
        writeNative(root + "/" + name + ".txt", "one\n");
        ASSERT_EQ(::mkdir((root + "/" + name).constData(), 0755), 0);
        writeNative(root + "/" + name + "/inside.txt", "one\n");
    }
    git(repo, {"init", "-q"});
    git(repo, {"add", "-A"});
    git(repo, {"commit", "-q", "-m", "both"});
    ASSERT_TRUE(gitwait::steps(f.state.git()).open(repo));
    f.state.setCurrentProject(QUrl::fromLocalFile(repo));
    FileTreeModel& model = *f.tree()->model();
    ASSERT_EVENTUALLY_EQ(model.rowCount(), 4);

    for (const QByteArray& changed : {latin1, lookAlike}) {
        git(repo, {"checkout", "-q", "--", "."});
        writeNative(root + "/" + changed + ".txt", "two\n");
        writeNative(root + "/" + changed + "/inside.txt", "two\n");
        gitwait::steps(f.state.git()).refreshStatus();
        const QByteArray clean = changed == latin1 ? lookAlike : latin1;
        const auto mark = [&](const QByteArray& path) {
            const QModelIndex index = model.indexOfPath(root + "/" + path);
            EXPECT_TRUE(index.isValid()) << path.toStdString();
            return index.data(FileTreeModel::BadgeTextRole).toString();
        };
        const std::string round = changed == latin1 ? "Latin-1 changed" : "look-alike changed";
        EXPECT_EQ(mark(changed + ".txt"), "M") << round;
        EXPECT_EQ(mark(clean + ".txt"), "") << round;
        EXPECT_EQ(mark(changed), "M") << round;
        EXPECT_EQ(mark(clean), "") << round;
    }
}

TEST(Sidebar, aFailedListingIsPrintedAndKeepsTheListAndOnlyTheNewestRootLands) {
    Fixture f;
    QStringList printed;
    Console::setSink([&printed](const QString& line) { printed << line; });
    const QString a = f.folder("a");
    writeFile(a + "/from-a.txt", "a");
    writeFile(a + "/sub/inner.txt", "i");
    const QString b = f.folder("b");
    writeFile(b + "/from-b.txt", "b");

    // Two project changes in one turn: the list shows the second, never the first.
    f.state.setCurrentProject(QUrl::fromLocalFile(a));
    f.state.setCurrentProject(QUrl::fromLocalFile(b));
    FileTreeModel& model = *f.tree()->model();
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    ASSERT_EVENTUALLY_EQ(model.pendingListings(), 0);
    EXPECT_EQ(rowNames(model), QStringList{"from-b.txt"});
    EXPECT_EQ(f.tree()->header()->text(), "b");

    f.state.setCurrentProject(QUrl::fromLocalFile(a));
    ASSERT_EVENTUALLY_EQ(rowNames(model), (QStringList{"sub", "from-a.txt"}));
    clickRow(f.tree()->list(), model.index(0, 0));
    ASSERT_EVENTUALLY_EQ(rowNames(model, model.index(0, 0)), QStringList{"inner.txt"});
    // A refresh builds every row anew; a folder that was expanded comes back expanded and
    // reads its children at once.
    writeFile(a + "/sub/added.txt", "n");
    QTest::mouseClick(f.tree()->refreshButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_EQ(rowNames(model, model.index(0, 0)), (QStringList{"added.txt", "inner.txt"}));
    EXPECT_TRUE(f.tree()->list()->isExpanded(model.index(0, 0)));
    ASSERT_TRUE(QFile::remove(a + "/sub/added.txt"));
    // An expanded folder that vanishes keeps its rows and says why.
    f.tree()->list()->collapse(model.index(0, 0));
    clickRow(f.tree()->list(), model.index(0, 0));
    ASSERT_EVENTUALLY_EQ(rowNames(model, model.index(0, 0)), QStringList{"inner.txt"});
    f.tree()->list()->collapse(model.index(0, 0));
    ASSERT_TRUE(QDir(a + "/sub").removeRecursively());
    clickRow(f.tree()->list(), model.index(0, 0));
    ASSERT_EVENTUALLY_EQ(model.pendingListings(), 0);
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Error loading children: ")) << printed[0].toStdString();
    EXPECT_EQ(rowNames(model, model.index(0, 0)), QStringList{"inner.txt"});

    // The root becomes a file: the refresh fails and the list stays.
    ASSERT_TRUE(QDir(a).removeRecursively());
    writeFile(a, "now a file");
    QTest::mouseClick(f.tree()->refreshButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[1].startsWith("Error loading files: ")) << printed[1].toStdString();
    EXPECT_EQ(rowNames(model), (QStringList{"sub", "from-a.txt"}));
    Console::setSink({});
}

namespace {

// Counts how many rows worked out their git mark.
class BadgeCounter : public QIdentityProxyModel {
public:
    mutable int asked = 0;
    QVariant data(const QModelIndex& index, int role) const override {
        if (role == FileTreeModel::BadgeTextRole)
            ++asked;
        return QIdentityProxyModel::data(index, role);
    }
};

} // namespace

TEST(Sidebar, aStatusChangeWorksOutTheMarksOfTheRowsOnScreenOnly) {
    Fixture f;
    const QString repo = f.folder("many");
    for (int i = 0; i < 2000; ++i)
        writeFile(repo + QStringLiteral("/file%1.txt").arg(i, 4, 10, QLatin1Char('0')), "x");
    git(repo, {"init", "-q"});
    ASSERT_TRUE(gitwait::steps(f.state.git()).open(repo));
    f.state.setCurrentProject(QUrl::fromLocalFile(repo));
    FileTreeModel& model = *f.tree()->model();
    ASSERT_EVENTUALLY_EQ(model.rowCount(), 2000);

    BadgeCounter counter;
    counter.setSourceModel(&model);
    QTreeView* list = f.tree()->list();
    list->setModel(&counter);
    list->viewport()->repaint();
    const int rowsOnScreen = list->viewport()->height() / list->sizeHintForRow(0) + 2;
    ASSERT_LT(rowsOnScreen, 200);

    counter.asked = 0;
    git(repo, {"add", "file0000.txt"});
    gitwait::steps(f.state.git()).refreshStatus(); // 2,000 entries, one of them changed
    list->viewport()->repaint();
    EXPECT_EQ(counter.index(0, 0).data(FileTreeModel::BadgeTextRole).toString(), "A");
    EXPECT_GT(counter.asked, 0);
    // The wait for git lets the list paint too: a few pages' worth, never all 2,000 rows.
    EXPECT_LE(counter.asked, 3 * (rowsOnScreen + 1));
}

TEST(Sidebar, aBigFolderReachesTheListInBoundedBatchesAndAnOldListingStopsHalfWay) {
    Fixture f;
    const QString big = f.folder("big");
    const int files = 2 * FileTreeModel::rowsPerTurn + 17;
    for (int i = 0; i < files; ++i)
        writeFile(big + QStringLiteral("/f%1.txt").arg(i, 6, 10, QLatin1Char('0')), "");
    QDir().mkpath(big + "/a-folder");
    const QString small = f.folder("small");
    writeFile(small + "/only.txt", "");
    FileTreeModel& model = *f.tree()->model();

    // Rows handed to the view at once, and whether the listing was still pending then.
    std::vector<int> handovers;
    std::vector<int> pendingAtHandover;
    std::function<void()> afterFirstHandover;
    const auto handedOver = [&](int rows) {
        handovers.push_back(rows);
        pendingAtHandover.push_back(model.pendingListings());
        if (afterFirstHandover)
            std::exchange(afterFirstHandover, {})();
    };
    QObject::connect(&model, &QAbstractItemModel::modelReset, [&] {
        if (model.rowCount() > 0)
            handedOver(model.rowCount());
    });
    QObject::connect(&model, &QAbstractItemModel::rowsInserted,
                     [&](const QModelIndex& parent, int first, int last) {
                         if (!parent.isValid())
                             handedOver(last - first + 1);
                     });

    f.state.setCurrentProject(QUrl::fromLocalFile(big));
    ASSERT_EVENTUALLY_EQ(model.pendingListings(), 0);
    ASSERT_EQ(model.rowCount(), files + 1);
    ASSERT_EQ(handovers.size(), 3u);
    for (size_t i = 0; i < handovers.size(); ++i) {
        EXPECT_LE(handovers[i], FileTreeModel::rowsPerTurn);
        EXPECT_EQ(pendingAtHandover[i], 1) << "handover " << i; // the listing lands with its last rows
    }
    EXPECT_EQ(model.index(0, 0).data().toString(), "a-folder");
    EXPECT_EQ(model.index(files, 0).data().toString(),
              QStringLiteral("f%1.txt").arg(files - 1, 6, 10, QLatin1Char('0')));
    EXPECT_EQ(f.tree()->list()->model()->rowCount(), files + 1);
    f.tree()->list()->expand(model.index(0, 0));
    ASSERT_EVENTUALLY_EQ(model.pendingListings(), 0);

    // A refresh while a listing is being handed over: that one stops, only the newest rows
    // are shown, each once, and the expanded folder comes back expanded.
    afterFirstHandover = [&] { f.tree()->refreshButton()->click(); };
    f.tree()->refreshButton()->click();
    ASSERT_EVENTUALLY(!afterFirstHandover);
    ASSERT_EVENTUALLY_EQ(model.pendingListings(), 0);
    ASSERT_EQ(model.rowCount(), files + 1);
    const QStringList names = rowNames(model);
    EXPECT_EQ(QSet<QString>(names.begin(), names.end()).size(), files + 1);
    EXPECT_TRUE(f.tree()->list()->isExpanded(model.index(0, 0)));

    // Another project while the big one is being handed over: none of the big one stays.
    afterFirstHandover = [&] { f.state.setCurrentProject(QUrl::fromLocalFile(small)); };
    f.tree()->refreshButton()->click();
    ASSERT_EVENTUALLY(!afterFirstHandover);
    ASSERT_EVENTUALLY_EQ(model.pendingListings(), 0);
    EXPECT_EQ(rowNames(model), QStringList{"only.txt"});
}

// At the sidebar's own width the Explorer's drop hint wraps across the panel and gets the
// height of all its lines, and every other text of the empty state shows whole.
TEST(Sidebar, theEmptyStateShowsItsWholeTextsAtTheDefaultWidth) {
    Fixture f;
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&f.window));
    FileTreeView* tree = f.tree();
    ASSERT_NE(tree, nullptr);
    QCoreApplication::processEvents();
    EXPECT_EQ(f.sidebar()->width(), MainWindowLayout::sidebarIdealWidth);
    auto* hint = tree->findChild<QLabel*>(QStringLiteral("fileTreeDropHint"));
    ASSERT_NE(hint, nullptr);
    ASSERT_TRUE(hint->isVisible());
    EXPECT_EQ(hint->width(), tree->width() - 40); // the row's width inside the panel's padding
    EXPECT_GE(hint->height(), hint->heightForWidth(hint->width()));
    const QRect needed = hint->fontMetrics().boundingRect(hint->contentsRect(),
                                                          Qt::TextWordWrap | Qt::AlignHCenter, hint->text());
    EXPECT_LE(needed.height(), hint->contentsRect().height());
    for (QLabel* label : tree->findChildren<QLabel*>()) {
        if (!label->isVisible() || label->text().isEmpty() || label->wordWrap())
            continue;
        EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->contentsRect().width())
            << label->text().toStdString();
    }
}
