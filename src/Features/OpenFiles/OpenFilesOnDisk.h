#pragma once

#include "Models/Document.h"
#include "Services/DiskStamp.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QString>
#include <QUrl>
#include <optional>

class FileWatch;
class QThreadPool;

// Reading and writing the file of a document.
namespace DocumentFiles {

// A document's file as read: its text and what the file was.
struct Loaded {
    QString text;
    DiskStamp stamp;
    QByteArray digest;
};
// A file larger than this is read, checked and written beside the window: about a
// millisecond's work on the window's thread, smaller files are handled at once.
constexpr qint64 backgroundBytes = qint64(1) << 20;
// Reads a document's file as strict UTF-8; on failure *error says why. A file too large
// for the editor is refused before it is read.
std::optional<Loaded> read(const QUrl& url, QString* error);
// Whether the file is large enough that reading it (with its check and digest) belongs on a
// worker, so that the window keeps turning meanwhile. Any thread.
bool readsInBackground(const QUrl& url);
// The workers that read, check and write documents' files: a disk that hangs holds these,
// not the shared pool other work needs. Any thread.
QThreadPool& pool();
// Writes `bytes` so that the file on disk is the old or the new text, never a part, and
// stays what it was (owner, mode, links); returns what the file is after.
std::optional<DiskStamp> write(const QUrl& url, const QByteArray& bytes, QString* error);

} // namespace DocumentFiles

// What the files of the open documents do on disk while they are open: changes by other
// programs or by the editor's own Source Control panel, files removed, and paths that
// became symbolic links. An unmodified document takes its file's new text; any other
// keeps its text and is marked (Document::changedOnDisk, deletedOnDisk, linkedOnDisk,
// naming what changed it when that is known), so nothing is overwritten unseen.
class OpenFilesOnDisk : public QObject {
    Q_OBJECT
public:
    explicit OpenFilesOnDisk(QObject* parent = nullptr);

    // The documents whose files are watched; the others are let go.
    void setDocuments(const QList<DocumentPtr>& documents);

    // Looks at the document's file now. `cause` names what just changed it, when known. A
    // large file that changed is read and compared beside the window; the result comes
    // later, and is dropped for a document since closed or saved.
    void check(const DocumentPtr& document, const QString& cause = {});
    // While the document is being saved, its file changes by the save: checks wait, and the
    // save's end looks again.
    void setSaving(const DocumentPtr& document, bool saving);
    // `cause` has just written in `folder` (the Source Control panel's discard, switch or
    // stash): each open document there is looked at now, and a mark names `cause`.
    void changedBy(const QString& folder, const QString& cause);

    // What saving over the document's file would overwrite unseen, looked at now (a change
    // whose notification has not come yet counts too).
    struct SaveCheck {
        enum class Kind { clear, changed, linked } kind = Kind::clear;
        QString changedBy;  // changed: what changed it; empty for another program
        QString linkTarget; // linked: where the link points
    };
    SaveCheck beforeSaving(const DocumentPtr& document);
    // beforeSaving() in two steps, the first of which reads and runs on any thread: what of
    // the document it needs, the look at the file, and what the look means for the document.
    struct SaveLookInput {
        QByteArray nativePath;
        QString displayPath;
        DiskStamp read;
        QByteArray digest;
        bool changedOnDisk = false;
    };
    struct SaveLook {
        SaveCheck::Kind kind = SaveCheck::Kind::clear;
        QString linkTarget;
        DiskStamp now;
        // Only touched: the file's bytes are the ones read, as it is now.
        std::optional<DiskStamp> touched;
        QByteArray touchedDigest;
    };
    static SaveLookInput saveLookInput(const Document& document);
    static SaveLook lookBeforeSaving(const SaveLookInput& input);
    SaveCheck takeLook(const DocumentPtr& document, const SaveLook& look);

    // Whether the file the document's text was read from is gone from its path (removed,
    // or a symbolic link in its place), looked at now: then closing it loses its only copy.
    bool fileIsGone(const DocumentPtr& document);

    // One sentence on what happened to the document's file on disk, naming what did it
    // when known; empty when nothing did.
    static QString diskNote(const Document& document);
    // The editor's strip over the document: that sentence and what saving will do.
    static QString diskNotice(const Document& document);

    // What the Source Control panel's git command (its arguments) does to the files of the
    // work tree, as the marks name it; empty when it leaves them alone.
    static QString causeOfGitCommand(const QStringList& arguments);

private:
    // What a check found in a file that changed: its bytes' digest and, when they differ
    // from the text's and `wantText`, the new text (when it decodes).
    struct Reading {
        bool readable = false;
        DiskStamp stamp;
        QByteArray digest;
        std::optional<QString> text;
    };
    static Reading readChanged(const QByteArray& nativePath, const QString& displayPath,
                               const QByteArray& knownDigest, bool wantText);
    void applyReading(const DocumentPtr& document, const DiskStamp& now, const QString& cause,
                      Reading reading);
    void readBeside(const DocumentPtr& document, const DiskStamp& now, const QString& cause);
    bool isOpen(const Document* document) const;
    void fileChanged(const QString& path);
    void watchFailed(const QString& path, const QString& reason);
    // `cause` when given, else the cause remembered for the file as it is now.
    QString attribute(const DocumentPtr& document, const DiskStamp& now, const QString& cause);

    FileWatch* m_watch = nullptr;
    QList<DocumentPtr> m_documents;
    struct Attribution {
        DiskStamp stamp;
        QString cause;
    };
    // What the editor itself last did to a file, as long as the file stays as it left it.
    QHash<const Document*, Attribution> m_attributions;
    // Reads beside the window, per document: at most one at a time; a change meanwhile
    // looks again when it ends. A save or a close supersedes it (its generation moves on).
    struct BesideRead {
        quint64 generation = 0;
        bool running = false;
        bool again = false;
        QString cause;
        bool saving = false;
    };
    QHash<const Document*, BesideRead> m_reads;
};
