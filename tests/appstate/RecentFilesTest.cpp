#include "AppStateFixture.h"

#include <QFile>
#include <QSignalSpy>

namespace {

QByteArray stored(UserDefaults& defaults) {
    return defaults.data("recentFiles");
}

TEST_F(AppStateTest, recentFilesAreStoredAsAJSONArrayOfURLStringsNewestFirst) {
    const QUrl a = makeFile("a b.txt", "a");
    const QUrl b = makeFile("b.txt", "b");
    state->openFile(a);
    state->openFile(b);
    const QString folder = QString::fromUtf8(QUrl::fromLocalFile(dir.path()).toEncoded()).replace("/", "\\/");
    EXPECT_EQ(QString::fromUtf8(stored(*defaults)),
              "[\"" + folder + "\\/b.txt\",\"" + folder + "\\/a%20b.txt\"]");

    restart();
    EXPECT_EQ(state->recentFiles(), (QList<QUrl>{b, a}));
}

TEST_F(AppStateTest, recentFilesHoldTenWithoutDuplicates) {
    QList<QUrl> files;
    for (int i = 0; i < 11; ++i) {
        files << makeFile(QString("f%1.txt").arg(i), "x");
        state->openFile(files.last());
    }
    ASSERT_EQ(state->recentFiles().size(), 10);
    EXPECT_EQ(state->recentFiles().first(), files[10]);
    EXPECT_FALSE(state->recentFiles().contains(files[0]));

    // Saving as a file already in the list moves it to the front.
    panels.saveAnswers = {files[5]};
    state->saveCurrentDocumentAs();
    EXPECT_EQ(state->recentFiles().size(), 10);
    EXPECT_EQ(state->recentFiles().first(), files[5]);
    EXPECT_EQ(state->recentFiles().count(files[5]), 1);
}

TEST_F(AppStateTest, vanishedRecentFilesAreDroppedOnLoadWithoutRewriting) {
    const QUrl kept = makeFile("kept.txt", "k");
    const QUrl gone = makeFile("gone.txt", "g");
    QDir(dir.path()).mkdir("project");
    state->openFile(gone);
    state->openFile(kept);
    // A folder may be in the list too; it survives as long as it exists.
    defaults->setData("recentFiles", "[\"" + url("project").toEncoded() + "\",\"" + kept.toEncoded() +
                                         "\",\"" + gone.toEncoded() + "\"]");
    const QByteArray before = stored(*defaults);
    QFile::remove(path("gone.txt"));

    restart();
    EXPECT_EQ(state->recentFiles(), (QList<QUrl>{url("project"), kept}));
    EXPECT_EQ(stored(*defaults), before);
}

// A stored entry with a host names a file on that machine, never the local path: "file://e/"
// is not "/", and "file://e" + a real path is not that path. "localhost" is this machine
// (RFC 8089) and reads as the entry without it. Opening such a URL does not read the local file.
TEST_F(AppStateTest, recentFilesWithAHostNameNoLocalFile) {
    const QUrl kept = makeFile("kept.txt", "k");
    const QUrl other = makeFile("other.txt", "o");
    const QByteArray localPath = kept.path(QUrl::FullyEncoded).toUtf8();
    defaults->setData("recentFiles", "[\"file://e/\",\"file://e" + localPath + "\",\"file://localhost" +
                                         other.path(QUrl::FullyEncoded).toUtf8() + "\",\"" +
                                         kept.toEncoded() + "\"]");
    restart();
    EXPECT_EQ(state->recentFiles(), (QList<QUrl>{other, kept}));

    state->openFile(QUrl("file://e" + QString::fromUtf8(localPath)));
    EXPECT_TRUE(state->documents().isEmpty());
}

TEST_F(AppStateTest, undecodableRecentFilesReadAsEmptyAndStayStored) {
    const QByteArray values[] = {
        "not json", "{\"a\":1}", "[1, 2]", "[\"relative/path.txt\"]", "[\"file:///tmp/a\", null]",
    };
    for (const QByteArray& value : values) {
        defaults->setData("recentFiles", value);
        restart();
        EXPECT_TRUE(state->recentFiles().isEmpty()) << value.constData();
        EXPECT_EQ(stored(*defaults), value);
    }
    // A stored value that is not data at all.
    defaults->setString("recentFiles", "[\"file:///tmp\"]");
    restart();
    EXPECT_TRUE(state->recentFiles().isEmpty());
}

TEST_F(AppStateTest, clearRecentFilesStoresAnEmptyList) {
    state->openFile(makeFile("a.txt", "a"));
    QSignalSpy changed(state.get(), &AppState::recentFilesChanged);
    state->clearRecentFiles();
    EXPECT_TRUE(state->recentFiles().isEmpty());
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(stored(*defaults), "[]");
}

} // namespace
