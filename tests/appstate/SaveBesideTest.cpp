// A large text is saved beside the window: the bytes are the text of the moment of Save,
// the window goes on (typing included) while they are written, and everything saving
// promises still holds.
#include "App/UnsavedChangesPrompt.h"
#include "AppStateFixture.h"
#include "Eventually.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"
#include "LargeText.h"
#include "Services/TextFiles.h"
#include "Services/UserNotices.h"

#include <QDir>
#include <QFile>
#include <QSemaphore>
#include <QThread>
#include <QThreadPool>
#include <atomic>
#include <unistd.h>

namespace {

// Holds every write at its start until released, and remembers the thread it ran on.
class HeldWrites {
public:
    HeldWrites() {
        TextFiles::setWriteFunctionForTesting([this](int fd, const void* data, size_t size) {
            m_thread = QThread::currentThread();
            m_started.release();
            // A write on the window's thread is a fault the test reports, not a hang.
            if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
                m_go.acquire();
                m_go.release();
            }
            return ::write(fd, data, size);
        });
    }
    ~HeldWrites() {
        release();
        DocumentFiles::pool().waitForDone();
        TextFiles::setWriteFunctionForTesting({});
    }
    bool started() { return m_started.available() > 0; }
    void release() {
        if (m_go.available() == 0)
            m_go.release();
    }
    QThread* thread() const { return m_thread; }

private:
    QSemaphore m_started;
    QSemaphore m_go;
    std::atomic<QThread*> m_thread{nullptr};
};

class SaveBesideTest : public AppStateTest {
protected:
    DocumentPtr openLarge(const QString& name, const QByteArray& bytes) {
        state->openFile(makeFile(name, bytes));
        [&] {
            ASSERT_EVENTUALLY(state->currentDocument() && state->currentDocument()->fileURL() == url(name));
        }();
        return state->currentDocument();
    }
};

TEST_F(SaveBesideTest, theTextOfTheMomentOfSaveIsWrittenOffTheWindowsThreadWhileTheUserTypes) {
    const QByteArray big = kelvotest::largePythonText();
    const DocumentPtr doc = openLarge("big.py", big);
    ASSERT_NE(doc, nullptr);
    doc->setContent(QString::fromUtf8(big + "saved\n"));
    QList<bool> saving;
    QObject::connect(state.get(), &AppState::savingChanged, state.get(),
                     [&] { saving << state->isSaving(doc); });
    {
        HeldWrites writes;
        state->saveCurrentDocument();
        // Save came back before the write: the tab says it is saving.
        EXPECT_TRUE(state->isSaving(doc));
        ASSERT_EVENTUALLY(writes.started());
        EXPECT_NE(writes.thread(), QThread::currentThread());
        // Typed while the write goes on.
        doc->setContent(QString::fromUtf8(big + "saved\nand typed on\n"));
        writes.release();
        ASSERT_EVENTUALLY(!state->isSaving(doc));
    }
    EXPECT_EQ(saving, QList<bool>({true, false}));
    EXPECT_EQ(kelvotest::readFile(path("big.py")), big + "saved\n");
    EXPECT_TRUE(doc->isModified());
    EXPECT_EQ(doc->content().toUtf8(), big + "saved\nand typed on\n");
    EXPECT_TRUE(printed.isEmpty());
    // Our own write is not taken for another program's change when the file is looked at.
    EXPECT_TRUE(state->hasUnsavedWork(doc));
    EXPECT_FALSE(doc->changedOnDisk());

    // Saved again untouched: the mark goes.
    state->saveCurrentDocument();
    ASSERT_EVENTUALLY(!state->isSaving(doc));
    EXPECT_FALSE(doc->isModified());
    EXPECT_EQ(kelvotest::readFile(path("big.py")), big + "saved\nand typed on\n");
}

TEST_F(SaveBesideTest, aFailureIsSaidAsForAShortTextAndKeepsTheMark) {
    const DocumentPtr doc = openLarge("big.py", kelvotest::largePythonText());
    ASSERT_NE(doc, nullptr);
    doc->setContent("changed\n" + doc->content());
    ASSERT_TRUE(QFile::setPermissions(path("big.py"), QFileDevice::ReadOwner));
    QList<UserNotice> notices;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, state.get(),
                     [&](const UserNotice& n) { notices << n; });
    state->saveCurrentDocument();
    ASSERT_EVENTUALLY(!state->isSaving(doc));
    EXPECT_TRUE(doc->isModified());
    ASSERT_EQ(printed.size(), 1);
    EXPECT_TRUE(printed[0].startsWith("Error saving: The file is read-only.")) << printed[0].toStdString();
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, QString::fromUtf8("“big.py” couldn’t be saved."));
}

TEST_F(SaveBesideTest, aFileChangedOnDiskIsWrittenOnlyAfterTheQuestion) {
    const QByteArray big = kelvotest::largePythonText();
    const DocumentPtr doc = openLarge("big.py", big);
    ASSERT_NE(doc, nullptr);
    doc->setContent(QString::fromUtf8("mine\n" + big));
    // Changed by another program; its notification need not have come.
    ASSERT_TRUE(kelvotest::writeFile(path("big.py"), "theirs\n" + big));
    panels.overwriteAnswers = {false, true};
    state->saveCurrentDocument();
    ASSERT_EVENTUALLY(!state->isSaving(doc));
    EXPECT_EQ(panels.askedToOverwrite, QStringList{"big.py"});
    EXPECT_EQ(kelvotest::readFile(path("big.py")), "theirs\n" + big);
    EXPECT_TRUE(doc->isModified());
    EXPECT_TRUE(printed.isEmpty()); // Cancel is no failure

    state->saveCurrentDocument();
    ASSERT_EVENTUALLY(!state->isSaving(doc));
    EXPECT_EQ(panels.askedToOverwrite, QStringList({"big.py", "big.py"}));
    EXPECT_EQ(kelvotest::readFile(path("big.py")), "mine\n" + big);
    EXPECT_FALSE(doc->isModified());
}

TEST_F(SaveBesideTest, quittingWaitsForASaveInFlight) {
    const QByteArray big = kelvotest::largePythonText();
    const DocumentPtr doc = openLarge("big.py", big);
    ASSERT_NE(doc, nullptr);
    doc->setContent(QString::fromUtf8(big + "last words\n"));
    HeldWrites writes;
    state->saveCurrentDocument();
    ASSERT_EVENTUALLY(writes.started());
    writes.release();
    // The questions before quitting: none, once the save in flight has ended.
    EXPECT_TRUE(UnsavedChangesPrompt::confirm(*state, state->documents()));
    EXPECT_FALSE(state->isSaving(doc));
    EXPECT_TRUE(panels.askedAbout.isEmpty());
    EXPECT_EQ(kelvotest::readFile(path("big.py")), big + "last words\n");
}

// Save All with several files that cannot be written says so once, and still asks about
// the file another program changed.
TEST_F(AppStateTest, saveAllSaysWhatItCouldNotSaveInOneMessage) {
    QList<UserNotice> notices;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, state.get(),
                     [&](const UserNotice& n) { notices << n; });
    state->openFile(makeFile("readonly.txt", "r\n"));
    state->openFile(makeFile("gone/inside.txt", "g\n"));
    state->openFile(makeFile("changed.txt", "c\n"));
    state->openFile(makeFile("fine.txt", "f\n"));
    for (const DocumentPtr& d : state->documents())
        d->setContent("edited " + d->content());
    ASSERT_TRUE(QFile::setPermissions(path("readonly.txt"), QFileDevice::ReadOwner));
    ASSERT_TRUE(QDir(path("gone")).removeRecursively());
    ASSERT_TRUE(kelvotest::writeFile(path("changed.txt"), "theirs\n"));
    panels.overwriteAnswers = {false};

    state->saveAllDocuments();

    EXPECT_EQ(panels.askedToOverwrite, QStringList{"changed.txt"});
    ASSERT_EQ(notices.size(), 1);
    EXPECT_EQ(notices[0].title, QString::fromUtf8("2 files couldn’t be saved."));
    const QStringList lines = notices[0].message.split('\n');
    ASSERT_EQ(lines.size(), 2) << notices[0].message.toStdString();
    EXPECT_TRUE(lines[0].startsWith(QString::fromUtf8("“readonly.txt”: The file is read-only.")))
        << lines[0].toStdString();
    EXPECT_TRUE(lines[1].startsWith(QString::fromUtf8("“inside.txt”: "))) << lines[1].toStdString();
    // The output keeps one line per failure, as Save prints it.
    ASSERT_EQ(printed.size(), 2);
    EXPECT_TRUE(printed[0].startsWith("Error saving: "));
    EXPECT_TRUE(printed[1].startsWith("Error saving: "));
    const QList<DocumentPtr> documents = state->documents();
    EXPECT_TRUE(documents[0]->isModified());
    EXPECT_TRUE(documents[1]->isModified());
    EXPECT_TRUE(documents[2]->isModified());
    EXPECT_FALSE(documents[3]->isModified());
    EXPECT_EQ(kelvotest::readFile(path("fine.txt")), "edited f\n");
}

TEST_F(AppStateTest, saveAsOntoAFileStillBeingReadKeepsOneTabWithTheSavedText) {
    const QUrl big = makeFile("big.py", kelvotest::largePythonText());
    state->openFile(big); // read beside the window
    state->createNewTab();
    const DocumentPtr mine = state->currentDocument();
    mine->setContent("mine\n");
    panels.saveAnswers = {big};
    state->saveCurrentDocumentAs();
    EXPECT_EQ(mine->fileURL(), big);
    EXPECT_EQ(kelvotest::readFile(path("big.py")), "mine\n");
    // The read comes in, finds the name open already, and makes no second tab of it.
    DocumentFiles::pool().waitForDone();
    QCoreApplication::processEvents();
    QCoreApplication::processEvents();
    ASSERT_EQ(state->documents().size(), 1);
    EXPECT_EQ(state->documents()[0], mine);
    EXPECT_EQ(mine->content(), "mine\n");
    EXPECT_FALSE(mine->isModified());
}

} // namespace
