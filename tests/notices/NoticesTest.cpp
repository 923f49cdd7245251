// Every action the user starts that fails says why in the window, through the one notice
// seam, besides the log or console line it always wrote; nothing the user typed is lost.
#include "App/AppDelegate.h"
#include "Services/Console.h"
#include "Services/UserNotices.h"
#include "Views/Notices/NoticePresenter.h"
#include "views/TestState.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMessageBox>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>
#include <sys/stat.h>

using kelvotest::TestState;

namespace {

// QTest's wait-and-check macros report to QTest, not to GoogleTest: wait, then assert here.
#define WAIT_FOR(condition) ASSERT_TRUE(QTest::qWaitFor([&] { return bool(condition); }, 20000)) << #condition

// The notices posted while it lives.
struct NoticeLog {
    QList<UserNotice> notices;
    // The context object ties the connection's lifetime to the log. It is declared after notices,
    // so it is destroyed first, and the lambda is disconnected before the list it appends to goes
    // away.
    QObject context;
    NoticeLog() {
        QObject::connect(&UserNotices::shared(), &UserNotices::posted, &context,
                         [this](const UserNotice& n) { notices << n; });
    }
    QStringList titles() const {
        QStringList out;
        for (const UserNotice& n : notices)
            out << n.title;
        return out;
    }
};

// Each row opens something that is not a readable UTF-8 regular file and expects exactly one
// notice with the shared title and a row-specific reason, with no document left open. The FIFO row
// needs a real special file, made with mkfifo before the loop.
TEST(Notices, openingWhatCannotBeADocumentSaysWhy) {
    TestState t;
    const QString folder = t.dir.path();
    const QString fifo = folder + "/pipe";
    ASSERT_EQ(::mkfifo(fifo.toLocal8Bit().constData(), 0600), 0);
    const struct {
        QString path;
        QByteArray bytes; // written when not empty
        QString reason;
    } cases[] = {
        {folder + "/missing.txt", {}, "doesn’t exist"},
        {folder + "/latin1.txt", "caf\xe9\n", "not valid UTF-8"},
        {folder + "/image.png", QByteArray("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16), "not valid UTF-8"},
        {fifo, {}, "not a regular file"},
        {folder, {}, "is a folder"},
    };
    for (const auto& c : cases) {
        // Only rows with bytes get a file written: the missing row relies on there being no file,
        // and the FIFO and folder already exist.
        if (!c.bytes.isEmpty())
            ASSERT_TRUE(kelvotest::writeFile(c.path, c.bytes));
        // A new log for each row, so each row counts only its own notices.
        NoticeLog log;
        t.state.openFile(QUrl::fromLocalFile(c.path));
        ASSERT_EQ(log.notices.size(), 1) << c.path.toStdString();
        EXPECT_EQ(log.notices[0].title, "The file couldn’t be opened.");
        EXPECT_TRUE(log.notices[0].message.contains(c.reason)) << log.notices[0].message.toStdString();
        EXPECT_TRUE(t.state.documents().isEmpty());
    }
}

TEST(Notices, aFolderThatCannotBeReadIsNoProject) {
    TestState t;
    const QString locked = t.dir.path() + "/locked";
    ASSERT_TRUE(QDir().mkpath(locked));
    // Only the owner write bit is left, so reading the folder's entries is refused.
    ASSERT_TRUE(QFile::setPermissions(locked, QFileDevice::WriteOwner));
    NoticeLog log;
    if (QFileInfo(locked).isReadable()) // running as root: every folder can be read
        GTEST_SKIP() << "permissions do not hold for this user";
    EXPECT_FALSE(t.state.openProject(QUrl::fromLocalFile(locked)));
    EXPECT_FALSE(t.state.currentProject().has_value());
    EXPECT_EQ(log.titles(), QStringList{"The folder couldn’t be opened."});
    // Restores the bits so the temporary folder can be removed afterwards.
    QFile::setPermissions(locked, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
}

// A missing folder gives one notice, and a later successful open of the test folder adds none.
TEST(Notices, aFolderThatIsGoneIsNoProject) {
    TestState t;
    NoticeLog log;
    EXPECT_FALSE(t.state.openProject(QUrl::fromLocalFile(t.dir.path() + "/gone")));
    EXPECT_FALSE(t.state.currentProject().has_value());
    ASSERT_EQ(log.notices.size(), 1);
    EXPECT_TRUE(log.notices[0].message.contains("not a folder"));
    EXPECT_TRUE(t.state.openProject(QUrl::fromLocalFile(t.dir.path())));
    EXPECT_EQ(log.notices.size(), 1);
}

TEST(Notices, aFailedSaveSaysWhyAndKeepsTheEdits) {
    TestState t;
    QStringList printed;
    // Captures console lines so the test can check that the failure prints exactly "Error saving:
    // " followed by the notice's own message.
    Console::setSink([&](const QString& line) { printed << line; });
    const QUrl file = t.file("kept.txt", "old");
    t.state.openFile(file);
    t.state.currentDocument()->setContent("typed");
    // The file's folder disappears: nothing can be written there.
    const QString folder = t.dir.path() + "/sub";
    QDir().mkpath(folder);
    // The document is pointed into a folder that is then deleted, so the write fails even though
    // the file itself was opened normally.
    t.state.currentDocument()->setFileURL(QUrl::fromLocalFile(folder + "/x.txt"));
    QDir(folder).removeRecursively();
    NoticeLog log;
    t.state.saveCurrentDocument();
    Console::setSink({});
    ASSERT_EQ(log.notices.size(), 1);
    EXPECT_EQ(log.notices[0].title, "“x.txt” couldn’t be saved.");
    EXPECT_FALSE(log.notices[0].message.isEmpty());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_EQ(printed[0], "Error saving: " + log.notices[0].message);
    // A failed save must keep both the modified flag and the typed text.
    EXPECT_TRUE(t.state.currentDocument()->isModified());
    EXPECT_EQ(t.state.currentDocument()->content(), "typed");
}

// Invalid JSON or XML must leave the text and the cleared modified flag untouched and post one
// notice whose title names the format. The valid JSON at the end must post none.
TEST(Notices, formattingInvalidTextLeavesItAndSaysWhy) {
    TestState t;
    const struct {
        FormatType type;
        QString text;
        QString title;
    } cases[] = {
        {FormatType::json, "{\"a\": }", "The JSON couldn’t be formatted."},
        {FormatType::xml, "<a><b></a>", "The XML couldn’t be formatted."},
    };
    for (const auto& c : cases) {
        const DocumentPtr document = t.untitled(c.text);
        document->setIsModified(false);
        NoticeLog log;
        t.state.formatCurrentDocument(c.type);
        EXPECT_EQ(document->content(), c.text);
        EXPECT_FALSE(document->isModified());
        EXPECT_EQ(log.titles(), QStringList{c.title});
    }
    NoticeLog log;
    t.untitled("{\"b\":1}");
    t.state.formatCurrentDocument(FormatType::json);
    EXPECT_TRUE(log.notices.isEmpty());
}

// Two links are passed in one call. The wrong host gives the invalid-link notice and a log line
// containing the link. The one-character code, remainder 1 in base64, gives the decode notice. The
// sink is reset before the expectations so nothing later writes into the local list.
TEST(Notices, aLinkThatCannotBeUsedSaysWhy) {
    TestState t;
    AppDelegate delegate(t.state);
    QStringList logged;
    SystemLog::setSink([&](const QString& line) { logged << line; });
    NoticeLog log;
    delegate.open({"kelvoedit://other?code=YQ", "kelvoedit://open?code=Y"});
    SystemLog::setSink({});
    ASSERT_EQ(log.notices.size(), 2);
    EXPECT_EQ(log.notices[0].title, "The link couldn’t be opened.");
    EXPECT_TRUE(log.notices[0].message.contains("not a valid kelvoedit link"));
    EXPECT_TRUE(log.notices[1].message.contains("could not be decoded"));
    EXPECT_EQ(logged, (QStringList{"kelvoedit:// invalid URL: kelvoedit://other?code=YQ",
                                   "kelvoedit:// failed to decode code"}));
}

// Save As writes the name as it was typed: a bare name gets no extension added.
TEST(Notices, saveAsWritesTheNameAsTyped) {
    TestState t;
    const struct {
        Language language;
        QString typed;
    } cases[] = {
        {Language::python, "notes"},     {Language::plainText, "todo"}, {Language::python, "script.py"},
        {Language::python, "data.json"}, {Language::shell, ".profile"},
    };
    for (const auto& c : cases) {
        const DocumentPtr document = t.untitled("print(1)\n");
        document->setExplicitLanguage(c.language);
        // saveDocumentAs takes the location set in t.panels.saveLocation as the typed name.
        t.panels.saveLocation = QUrl::fromLocalFile(t.dir.path() + "/" + c.typed);
        ASSERT_TRUE(t.state.saveDocumentAs(document));
        EXPECT_EQ(document->fileURL(), QUrl::fromLocalFile(t.dir.path() + "/" + c.typed))
            << c.typed.toStdString();
        EXPECT_TRUE(QFile::exists(t.dir.path() + "/" + c.typed));
    }
    // No file with the language's extension is created next to a bare name.
    EXPECT_FALSE(QFile::exists(t.dir.path() + "/notes.py"));
    EXPECT_FALSE(QFile::exists(t.dir.path() + "/.profile.sh"));
}

// The window shows each notice in a message box of its own, as plain text, one after another.
TEST(Notices, theWindowShowsNoticesOneAtATime) {
    // Two notices are posted at once: the first shows immediately and the second waits, so
    // waiting() reports 1.
    QWidget window;
    window.show();
    NoticePresenter presenter(&window);
    UserNotices::shared().post("First <b>failure</b>", "because <i>x</i>");
    UserNotices::shared().post("Second", "because y");
    QMessageBox* box = presenter.currentBox();
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box->text(), "First <b>failure</b>");
    EXPECT_EQ(box->informativeText(), "because <i>x</i>");
    // Any label showing '<' must be plain text, so markup in a notice is shown literally instead
    // of rendered.
    for (QLabel* label : box->findChildren<QLabel*>())
        if (label->text().contains(u'<'))
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
    EXPECT_EQ(presenter.waiting(), 1);
    box->accept();
    // The next box may appear only after the event loop runs, hence the wait rather than an
    // immediate check.
    WAIT_FOR(presenter.currentBox() && presenter.currentBox()->text() == "Second");
    presenter.currentBox()->accept();
    // Once the last box is accepted, none remains.
    WAIT_FOR(!presenter.currentBox());
}

} // namespace
