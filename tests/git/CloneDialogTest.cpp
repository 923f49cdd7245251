// The clone dialog through its widgets: folder name from the address, refusals before
// git runs, cloning a local bare repository, stopping a clone that hangs, credentials,
// and the sheet of the main window.
#include "Views/SourceControl/CloneDialog.h"
#include "App/AppState.h"
#include "Eventually.h"
#include "GitFixture.h"
#include "Style/ProminentButton.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "Views/SourceControl/BranchesTab.h"
#include "Views/SourceControl/CredentialStatusRow.h"
#include "Views/SourceControl/ElidedLabel.h"
#include "views/TestState.h"

#include <QAction>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

using gitfixture::Repo;
using gitfixture::waitUntil;

// A bare repository holding one commit on main, pushed from a second working repository, to serve
// as the address to clone. Members are built in declaration order, so bare exists before the
// constructor adds it as the remote.
struct Origin {
    Repo bare{"origin", true};
    Repo publisher{"publisher"};
    Origin() {
        publisher.write("readme.txt", "hello\n");
        publisher.commitAll("first");
        publisher.git({"remote", "add", "origin", bare.path()});
        publisher.git({"push", "-q", "-u", "origin", "main"});
    }
};

// The dialog with a flag standing for its sheet and a scripted folder picker.
struct Dialog {
    // The git service the dialog clones through; the tests read its repoURL and lastError
    // afterwards.
    WaitingGit git;
    bool presented = true;
    std::optional<QString> pick;
    // The first callback reports whether the sheet is shown and the second one sets it, so
    // presented turns false when the dialog closes itself. The dialog is declared after git and
    // presented so both exist when it is built.
    CloneDialog dialog{{[this] { return presented; }, [this](bool p) { presented = p; }}, git};
    explicit Dialog(const std::optional<QString>& parent = std::nullopt) : pick(parent) {
        // The picker is static and shared by every dialog, so the destructor puts back the empty
        // one. Until then, each click on Choose returns whatever pick holds at that moment.
        CloneDialog::setFolderPicker([this](QWidget*) { return pick; });
        dialog.show();
        // Clicking Choose right away sets the parent folder when pick holds one; with none, the
        // parent stays unset.
        dialog.chooseButton()->click();
    }
    ~Dialog() { CloneDialog::setFolderPicker({}); }
};

TEST(CloneDialog, mendFolderNameFollowsTheAddressUntilTheUserTypesOne) {
    Dialog d;
    EXPECT_TRUE(d.dialog.urlField()->placeholderText().contains("  또는  "));
    EXPECT_EQ(d.dialog.parentLabel()->text(), "(pick a folder)");
    EXPECT_FALSE(d.dialog.cloneButton()->isEnabled());
    // Typed character by character, the name follows the whole address.
    QTest::keyClicks(d.dialog.urlField(), "file:///home/me/remote.git");
    EXPECT_EQ(d.dialog.nameField()->text(), "remote");
    // A scp-style address gives the last path part without .git.
    d.dialog.urlField()->setText("git@host:owner/repo.git");
    EXPECT_EQ(d.dialog.nameField()->text(), "repo");

    // A name the user typed is theirs: the address no longer changes it.
    d.dialog.nameField()->selectAll();
    QTest::keyClicks(d.dialog.nameField(), "mine");
    d.dialog.urlField()->setText("https://host/other.git");
    EXPECT_EQ(d.dialog.nameField()->text(), "mine");
    // Emptied by the user, the field follows the address again.
    d.dialog.nameField()->selectAll();
    QTest::keyClick(d.dialog.nameField(), Qt::Key_Backspace);
    EXPECT_EQ(d.dialog.nameField()->text(), "");
    // keyClicks appends to the current address, so the address ends in /x.git and the name becomes
    // x.
    QTest::keyClicks(d.dialog.urlField(), "/x.git");
    EXPECT_EQ(d.dialog.nameField()->text(), "x");

    // A cancelled picker keeps the earlier parent.
    d.pick = gitfixture::newFolder("parent");
    d.dialog.chooseButton()->click();
    EXPECT_TRUE(d.dialog.cloneButton()->isEnabled());
    // Remembers the parent the picker chose; pick is then reset so the next click acts as a
    // cancelled picker.
    const std::optional<QString> chosen = d.pick;
    d.pick.reset();
    d.dialog.chooseButton()->click();
    EXPECT_EQ(d.dialog.destinationParent(), chosen);
    // A name of blanks only counts as no name, which disables Clone even with a parent set.
    d.dialog.nameField()->setText("   ");
    EXPECT_FALSE(d.dialog.cloneButton()->isEnabled());
    // No button takes Return.
    EXPECT_FALSE(d.dialog.cloneButton()->autoDefault());
    EXPECT_FALSE(d.dialog.cancelButton()->autoDefault());
}

TEST(CloneDialog, looksAndALongParentPathCutInItsMiddle) {
    const QString deep = gitfixture::newFolder("a-rather-long-folder-name-that-goes-on") +
                         "/and-on-and-on/through/many/levels/of/folders/until/chosen-place";
    QDir().mkpath(deep);
    Dialog d(deep);
    // shownText is the text the elided label paints, not its full text.
    const QString shown = d.dialog.parentLabel()->shownText();
    EXPECT_LT(shown.size(), deep.size());
    EXPECT_TRUE(shown.contains(u'…'));
    EXPECT_TRUE(shown.endsWith("chosen-place")) << shown.toStdString();
    // Both ends survive the cut: the first four characters and the last folder name, with the
    // ellipsis in between.
    EXPECT_TRUE(shown.startsWith(deep.left(4))) << shown.toStdString();

    // Clone is the prominent button (its painted look: ThemeContrastTest); Cancel is plain.
    EXPECT_TRUE(ProminentButton::isProminent(d.dialog.cloneButton()));
    EXPECT_FALSE(ProminentButton::isProminent(d.dialog.cancelButton()));
    // Cancel uses the dialog's own button colour, so nothing sets it apart.
    EXPECT_EQ(d.dialog.cancelButton()->palette().color(QPalette::Button),
              d.dialog.palette().color(QPalette::Button));

    // The header symbol is drawn in the accent colour.
    const QImage symbol = d.dialog.headerSymbol()->pixmap().toImage();
    const QColor accent = d.dialog.palette().color(QPalette::Highlight);
    int inked = 0;
    int otherColour = 0;
    // Only pixels with an alpha of at least 200 count as ink, which skips the anti-aliased edge.
    // An inked pixel with any channel more than 3 away from the accent counts as another colour.
    for (int y = 0; y < symbol.height(); ++y) {
        for (int x = 0; x < symbol.width(); ++x) {
            const QColor c = symbol.pixelColor(x, y);
            if (c.alpha() < 200)
                continue;
            ++inked;
            otherColour += std::abs(c.red() - accent.red()) > 3 || std::abs(c.green() - accent.green()) > 3 ||
                           std::abs(c.blue() - accent.blue()) > 3;
        }
    }
    // More than 10 inked pixels proves a symbol was drawn at all, so an empty image cannot pass
    // the zero-other-colour check.
    EXPECT_GT(inked, 10);
    EXPECT_EQ(otherColour, 0);
}

TEST(CloneDialog, clonesIntoANewOrEmptyFolderAndRefusesAFullOne) {
    Origin origin;
    const QString parent = gitfixture::newFolder("clones");
    QDir().mkpath(parent + "/empty");
    QDir().mkpath(parent + "/full/x");
    Dialog d(parent);
    d.dialog.urlField()->setText(origin.bare.path());

    d.dialog.nameField()->setText("full");
    d.dialog.cloneButton()->click();
    // A non-empty target is refused before git runs, with the full target path in the message.
    EXPECT_EQ(d.dialog.errorLabel()->text(), "Target already exists and is not empty: " + parent + "/full");
    EXPECT_FALSE(d.dialog.inProgress());
    // repoURL stays unset because nothing was cloned.
    EXPECT_FALSE(d.git.repoURL());

    // A name containing a slash is refused with a visible error, and nothing is created under the
    // parent.
    d.dialog.nameField()->setText("a/b");
    d.dialog.cloneButton()->click();
    EXPECT_TRUE(d.dialog.errorLabel()->isVisible());
    EXPECT_FALSE(QFileInfo::exists(parent + "/a"));

    d.dialog.nameField()->setText("empty");
    d.dialog.cloneButton()->click();
    // The clone starts as soon as Clone is clicked, and the button shows its progress text until
    // the clone ends.
    EXPECT_TRUE(d.dialog.inProgress());
    EXPECT_EQ(d.dialog.cloneButton()->text(), "Cloning…");
    EXPECT_FALSE(d.dialog.errorLabel()->isVisible());
    ASSERT_TRUE(waitUntil([&] { return !d.dialog.inProgress(); }));
    EXPECT_TRUE(d.dialog.successLabel()->isVisible());
    // The service now points at the folder that was just cloned.
    EXPECT_EQ(d.git.repoURL(), parent + "/empty");
    // The sheet closes a moment later.
    EXPECT_TRUE(d.presented);
    // The sheet stays up right after success and must close within five seconds.
    ASSERT_EVENTUALLY_WITHIN(5000, !d.presented);
}

// The sheet takes the dialog's own size again whenever the error line comes or goes: a
// second try after a failure does not leave the rows spread over the failure's height.
TEST(CloneDialog, theSheetFitsItsRowsAgainAfterAFailure) {
    WaitingGit git;
    bool presented = true;
    const QString parent = gitfixture::newFolder("fits");
    // The picker returns the same parent every time, in place of a file dialog.
    CloneDialog::setFolderPicker([&](QWidget*) { return std::optional<QString>(parent); });
    QDialog sheet;
    // The dialog fills a plain QDialog with no margins, so the sheet's height is the dialog's
    // height.
    auto* layout = new QVBoxLayout(&sheet);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* dialog = new CloneDialog({[&] { return presented; }, [&](bool p) { presented = p; }}, git, &sheet);
    layout->addWidget(dialog);
    sheet.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&sheet));
    dialog->chooseButton()->click();
    // The height with a parent chosen and no error line; every attempt must come back to this
    // size.
    const int ownHeight = sheet.height();
    // The rows stand where they stand in a sheet of its own size.
    const int cloneRowTop = dialog->cloneButton()->mapTo(&sheet, QPoint(0, 0)).y();

    for (int attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        // A fresh empty folder is not a repository, so each clone fails and shows the error line.
        dialog->urlField()->setText(
            gitfixture::newFolder(QStringLiteral("not-a-repository-%1").arg(attempt)));
        dialog->nameField()->setText(QStringLiteral("x%1").arg(attempt));
        dialog->cloneButton()->click();
        // While it runs the error line is gone, and the sheet is its own size again.
        EXPECT_FALSE(dialog->errorLabel()->isVisible());
        // Starting a new attempt hides the error line, and the sheet must shrink back to its own
        // height with the Clone row where it was.
        ASSERT_EVENTUALLY_EQ(sheet.height(), ownHeight);
        EXPECT_EQ(dialog->cloneButton()->mapTo(&sheet, QPoint(0, 0)).y(), cloneRowTop);
        ASSERT_TRUE(waitUntil([&] { return !dialog->inProgress(); }));
        ASSERT_TRUE(dialog->errorLabel()->isVisible());
        // Taller by the error line, and by nothing more.
        ASSERT_EVENTUALLY(sheet.height() > ownHeight);
        // totalHeightForWidth is not positive when the layout has no height-for-width rule; in
        // that case the size hint stands in for the fitted height.
        const int fitted = sheet.layout()->totalHeightForWidth(sheet.width());
        ASSERT_EVENTUALLY_EQ(sheet.height(), fitted > 0 ? fitted : sheet.sizeHint().height());
    }
    CloneDialog::setFolderPicker({});
}

// Accepts connections and never answers, as a stalled server would.
class SilentServer : public QTcpServer {
public:
    // Sockets are kept open and never read or answered, so the client waits on them.
    QList<QTcpSocket*> held;
    SilentServer() {
        connect(this, &QTcpServer::newConnection, this, [this] {
            // Drains every pending connection in one go, since several can queue up before the
            // signal is handled.
            while (QTcpSocket* s = nextPendingConnection())
                held << s;
        });
        // Listens on a free port that the system picks; tests read it back with serverPort.
        listen(QHostAddress::LocalHost);
    }
};

TEST(CloneDialog, mendCancelStopsAHangingCloneAndLeavesNoFolder) {
    SilentServer server;
    ASSERT_TRUE(server.isListening());
    const QString parent = gitfixture::newFolder("hang");
    auto d = std::make_unique<Dialog>(parent);
    d->dialog.urlField()->setText(QStringLiteral("http://127.0.0.1:%1/r.git").arg(server.serverPort()));
    d->dialog.cloneButton()->click();
    ASSERT_TRUE(d->dialog.inProgress());
    // Waits until git has actually connected, so the cancel lands during the hanging transfer.
    ASSERT_TRUE(waitUntil([&] { return !server.held.isEmpty(); }));
    EXPECT_TRUE(d->dialog.cancelButton()->isEnabled());
    d->dialog.cancelButton()->click();
    // Cancel closes the sheet at once, without waiting for git to stop.
    EXPECT_FALSE(d->presented);
    // The sheet goes away at once; the late completion finds no dialog.
    d.reset();
    // The folder git started must be gone within 15 seconds, even though the dialog no longer
    // exists.
    ASSERT_EVENTUALLY_WITHIN(15000, !QFileInfo::exists(parent + "/r"));
}

TEST(CloneDialog, aStoppedOrFailedCloneLeavesNoErrorForThePanel) {
    SilentServer server;
    ASSERT_TRUE(server.isListening());
    WaitingGit git;
    std::optional<GitOpResult> result;
    // Setting this shared flag is how the caller stops a running clone.
    auto cancel = std::make_shared<std::atomic_bool>(false);
    git.cloneRepo(
        QStringLiteral("http://127.0.0.1:%1/slowclone.git").arg(server.serverPort()),
        gitfixture::newFolder("stopped") + "/slowclone", [&](const GitOpResult& r) { result = r; }, cancel);
    ASSERT_TRUE(waitUntil([&] { return !server.held.isEmpty(); }));
    cancel->store(true);
    ASSERT_EVENTUALLY_WITHIN(15000, result.has_value());
    // A stopped clone still reports through the callback, as a failure.
    EXPECT_TRUE(result->isFailure());
    // Queued events run first, so any error the service would post has arrived before lastError is
    // checked.
    gitfixture::processQueuedEvents();
    // Neither a stopped nor a failed clone sets the service's own lastError; the result's message
    // carries the reason instead.
    EXPECT_EQ(git.lastError(), std::nullopt);

    // A failed clone (not a repository at all) is the dialog's to show, not the panel's.
    result.reset();
    git.cloneRepo(gitfixture::newFolder("not-a-repository"), gitfixture::newFolder("failed") + "/x",
                  [&](const GitOpResult& r) { result = r; });
    ASSERT_EVENTUALLY_WITHIN(15000, result.has_value());
    EXPECT_TRUE(result->isFailure());
    EXPECT_FALSE(result->message().isEmpty());
    gitfixture::processQueuedEvents();
    EXPECT_EQ(git.lastError(), std::nullopt);
}

TEST(CloneDialog, credentialRowLooksAtTheUsersPlacesEachTimeItShows) {
    const QString home = gitfixture::newFolder("credrow");
    // Credentials are searched under a fresh empty home, with every other place left empty, so
    // nothing on the real machine shows up.
    CredentialStatusRow::setPlaces([home] { return CredentialDetection::Places{home, {}, {}, {}}; });
    CredentialStatusRow row;
    row.show();
    // The search runs after show, and the row is read only once it has stopped looking.
    ASSERT_EVENTUALLY_WITHIN(15000, !row.isLooking());
    EXPECT_FALSE(row.status().any());
    EXPECT_EQ(row.hintText(), "No credentials found — public repos OK, private repos will prompt.");
    row.hide();
    // Hiding and showing again starts a new search, which must find the key file created here.
    QDir().mkpath(home + "/.ssh");
    QFile key(home + "/.ssh/id_ed25519");
    ASSERT_TRUE(key.open(QIODevice::WriteOnly));
    // An empty file at this key path is enough to count as an SSH key.
    key.close();
    row.show();
    ASSERT_EVENTUALLY_WITHIN(15000, !row.isLooking());
    EXPECT_TRUE(row.status().hasSSHKey);
    EXPECT_EQ(row.hintText(), "Authenticated git clone of private repos should work.");
    CredentialStatusRow::setPlaces({});
}

TEST(CloneDialog, theMainWindowsSheetClonesAndOpensTheRepository) {
    Origin origin;
    kelvotest::TestState t;
    MainWindow window(t.state, {});
    window.resize(1200, 800);
    window.show();
    const QString parent = gitfixture::newFolder("fromwindow");
    // The picker stays set for the window's sheet as well; it is reset at the end so later tests
    // get the default.
    CloneDialog::setFolderPicker([parent](QWidget*) { return std::optional<QString>(parent); });

    QAction* clone = window.mainMenu()->action("Clone Repository…");
    ASSERT_NE(clone, nullptr);
    // Triggering the menu item opens the clone sheet, which the window owns and returns through
    // cloneSheet.
    clone->trigger();
    QDialog* sheet = window.cloneSheet();
    ASSERT_NE(sheet, nullptr);
    auto* dialog = sheet->findChild<CloneDialog*>();
    ASSERT_NE(dialog, nullptr);
    dialog->urlField()->setText(origin.bare.path());
    // The expected name is the bare folder's name with .git removed, matching what the dialog
    // derives from the address.
    const QString name = QFileInfo(origin.bare.path()).fileName().remove(".git");
    EXPECT_EQ(dialog->nameField()->text(), name);
    // Choosing after the address is set takes the parent from the picker and leaves the derived
    // name as it is.
    dialog->chooseButton()->click();
    dialog->cloneButton()->click();
    // The sheet closing, seen through the app state, marks the end of a successful clone.
    ASSERT_EVENTUALLY_WITHIN(15000, !t.state.showCloneDialog());
    // The window's own git service now opens the cloned folder.
    EXPECT_EQ(t.state.git().repoURL(), parent + "/" + name);

    BranchesTab branches(t.state.git());
    QStringList shown;
    // Header entries contribute their title and branch entries their name, in the order the tab
    // lists them.
    for (const auto& e : branches.entries())
        shown << (e.kind == BranchesTab::Entry::Kind::header ? e.title : e.branch.name);
    // The clone shows the local main branch and the remote-tracking origin/main that the publisher
    // pushed.
    EXPECT_EQ(shown, QStringList({"Local", "main", "Remote", "origin/main"}));
    // The entry right after the Local header, main, is the branch checked out.
    EXPECT_TRUE(branches.entries()[1].branch.isCurrent);
    CloneDialog::setFolderPicker({});
}

} // namespace
