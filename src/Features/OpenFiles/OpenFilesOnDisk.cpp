#include "OpenFilesOnDisk.h"

#include "Models/TextStatistics.h"
#include "Services/FileWatch.h"
#include "Services/PathUtilities.h"
#include "Services/TextFiles.h"
#include "Services/UserNotices.h"

#include <QFile>
#include <algorithm>
#include <sys/stat.h>

namespace DocumentFiles {

std::optional<Loaded> read(const QUrl& url, QString* error) {
    if (!PathUtilities::namesLocalFile(url)) {
        *error = QStringLiteral("“%1” is not a local file").arg(url.toDisplayString());
        return std::nullopt;
    }
    const QString path = url.toLocalFile(); // for messages; the file is reached by its real bytes
    std::optional<TextFiles::Contents> contents =
        TextFiles::readFile(PathUtilities::nativePath(url), path, error);
    if (!contents)
        return std::nullopt;
    QString decodeError;
    std::optional<QString> text = TextFiles::decodeStrict(contents->bytes, &decodeError);
    if (!text) {
        *error = QStringLiteral("The file “%1” couldn’t be opened because %2.").arg(path, decodeError);
        return std::nullopt;
    }
    return Loaded{std::move(*text), contents->stamp, TextFiles::digest(contents->bytes)};
}

bool readsInBackground(const QUrl& url) {
    // About a millisecond's reading on the window's thread: smaller files open at once.
    constexpr qint64 backgroundBytes = qint64(1) << 20;
    if (!PathUtilities::namesLocalFile(url))
        return false;
    struct stat st;
    // A file too large is refused at once, by read().
    return ::stat(PathUtilities::nativePath(url).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > backgroundBytes && st.st_size <= TextFiles::maximumSize;
}

std::optional<DiskStamp> write(const QUrl& url, const QByteArray& bytes, QString* error) {
    if (!PathUtilities::namesLocalFile(url)) {
        *error = QStringLiteral("“%1” is not a local file").arg(url.toDisplayString());
        return std::nullopt;
    }
    const QString path = url.toLocalFile();
    if (QFile::encodeName(path) != PathUtilities::nativePath(url)) {
        // Its name has no exact text form (not UTF-8): writing by that text would make
        // another file beside it.
        *error = QStringLiteral("the file’s name is not valid UTF-8, so it can’t be saved under that name; "
                                "use Save As to save it under another");
        return std::nullopt;
    }
    return TextFiles::writeFile(PathUtilities::nativePath(url), bytes, error);
}

} // namespace DocumentFiles

namespace {

// A path the file watch can follow: a name without an exact text form cannot be watched by
// its text.
std::optional<QString> watchablePath(const QUrl& url) {
    if (url.isLocalFile() && QFile::encodeName(url.toLocalFile()) == PathUtilities::nativePath(url))
        return url.toLocalFile();
    return std::nullopt;
}

// The text the link says, shown as a path.
QString linkText(const QByteArray& link) {
    return QFile::decodeName(link);
}

} // namespace

OpenFilesOnDisk::OpenFilesOnDisk(QObject* parent) : QObject(parent), m_watch(new FileWatch(this)) {
    connect(m_watch, &FileWatch::fileChanged, this, &OpenFilesOnDisk::fileChanged);
    connect(m_watch, &FileWatch::watchFailed, this, &OpenFilesOnDisk::watchFailed);
}

void OpenFilesOnDisk::setDocuments(const QList<DocumentPtr>& documents) {
    m_documents = documents;
    QStringList paths;
    for (const DocumentPtr& document : documents) {
        if (const std::optional<QString> path = watchablePath(document->fileURL()))
            paths << *path;
    }
    for (auto it = m_attributions.begin(); it != m_attributions.end();) {
        const bool open = std::any_of(documents.cbegin(), documents.cend(),
                                      [&](const DocumentPtr& d) { return d.get() == it.key(); });
        it = open ? std::next(it) : m_attributions.erase(it);
    }
    m_watch->setFiles(paths);
}

void OpenFilesOnDisk::fileChanged(const QString& path) {
    const QList<DocumentPtr> documents = m_documents;
    for (const DocumentPtr& document : documents) {
        if (watchablePath(document->fileURL()) == path)
            check(document);
    }
}

void OpenFilesOnDisk::watchFailed(const QString& path, const QString& reason) {
    UserNotices::shared().post(
        QStringLiteral("Changes on disk to “%1” can’t be followed.")
            .arg(PathUtilities::lastPathComponent(path)),
        QStringLiteral("%1 can’t be watched: %2. Changes other programs make to it won’t show in its "
                       "tab; saving still asks before it replaces a file that changed.")
            .arg(path, reason));
}

void OpenFilesOnDisk::changedBy(const QString& folder, const QString& cause) {
    const QString prefix = folder.endsWith(u'/') ? folder : folder + u'/';
    const QList<DocumentPtr> documents = m_documents;
    for (const DocumentPtr& document : documents) {
        const std::optional<QString> path = watchablePath(document->fileURL());
        if (path && path->startsWith(prefix))
            check(document, cause);
    }
}

QString OpenFilesOnDisk::attribute(const DocumentPtr& document, const DiskStamp& now, const QString& cause) {
    if (!cause.isEmpty()) {
        m_attributions.insert(document.get(), {now, cause});
        return cause;
    }
    const auto known = m_attributions.constFind(document.get());
    if (known != m_attributions.cend() && known->stamp == now)
        return known->cause;
    // Changed again since: by someone else.
    m_attributions.remove(document.get());
    return {};
}

void OpenFilesOnDisk::check(const DocumentPtr& document, const QString& cause) {
    if (!document || !document->fileURL().isLocalFile())
        return;
    const QByteArray native = PathUtilities::nativePath(document->fileURL());
    const DiskStamp now = TextFiles::stampOf(native);
    const DiskStamp& read = document->diskStamp();
    if (!now.link.isEmpty() && now.link != read.link) {
        // A link where the text's file was (or one that points elsewhere now): what it names
        // is another file, so the text stays, nothing is read from there, and Save asks.
        document->setDiskChangedBy(attribute(document, now, cause));
        document->setLinkedOnDisk(linkText(now.link));
        document->setDeletedOnDisk(false);
        document->setChangedOnDisk(false);
        return;
    }
    document->setLinkedOnDisk({});
    if (!now.exists) {
        // Its tab and text stay; saving writes the file again.
        document->setDiskChangedBy(attribute(document, now, cause));
        document->setDeletedOnDisk(true);
        return;
    }
    document->setDeletedOnDisk(false);
    if (now == read) {
        // Our own save, or nothing that changed the file.
        if (!document->changedOnDisk())
            document->setDiskChangedBy({});
        return;
    }
    QString error;
    std::optional<TextFiles::Contents> contents =
        TextFiles::readFile(native, document->fileURL().toLocalFile(), &error);
    auto keepTextAndMark = [&] {
        // The text here stays; the tab says the file changed, and Save asks first.
        document->setDiskChangedBy(attribute(document, now, cause));
        document->setChangedOnDisk(true);
    };
    if (!contents)
        return keepTextAndMark(); // unreadable now (too large, no permission)
    const QByteArray digest = TextFiles::digest(contents->bytes);
    if (digest == document->diskDigest()) {
        // Only touched, or back to the text that was read.
        document->setDiskState(contents->stamp, digest);
        document->setChangedOnDisk(false);
        document->setDiskChangedBy({});
        return;
    }
    if (document->isModified())
        return keepTextAndMark();
    std::optional<QString> text = TextFiles::decodeStrict(contents->bytes, &error);
    if (!text)
        return keepTextAndMark();
    contents->bytes = QByteArray();
    document->reload(*text);
    if (const auto ending = TextStatistics::firstLineEnding(*text))
        document->setLineEnding(*ending);
    document->setDiskState(contents->stamp, digest);
    document->setChangedOnDisk(false);
    document->setDiskChangedBy({});
}

OpenFilesOnDisk::SaveCheck OpenFilesOnDisk::beforeSaving(const DocumentPtr& document) {
    // A last look at the file, so a change whose notification was missed (or has not come
    // yet) is not overwritten unseen either.
    const QByteArray native = PathUtilities::nativePath(document->fileURL());
    const DiskStamp now = TextFiles::stampOf(native);
    if (!now.link.isEmpty() && now.link != document->diskStamp().link)
        return {SaveCheck::Kind::linked, {}, linkText(now.link)}; // also when it names nothing yet
    if (!now.exists)
        return {}; // nothing to overwrite: saving writes the file again
    bool changed = document->changedOnDisk();
    // (A document whose file was never read here has nothing to compare with.)
    if (!changed && document->diskStamp().exists && now != document->diskStamp()) {
        // Touched, or changed: the bytes tell.
        QString ignored;
        const std::optional<TextFiles::Contents> contents =
            TextFiles::readFile(native, document->fileURL().toLocalFile(), &ignored);
        // A folder in the file's place is no text to lose; the write says why it fails.
        if (!contents && PathUtilities::isFolder(native))
            return {};
        const QByteArray digest = contents ? TextFiles::digest(contents->bytes) : QByteArray();
        changed = digest != document->diskDigest();
        if (!changed)
            document->setDiskState(contents->stamp, digest);
    }
    if (!changed)
        return {};
    const QString cause =
        document->changedOnDisk() ? document->diskChangedBy() : attribute(document, now, {});
    return {SaveCheck::Kind::changed, cause, {}};
}

bool OpenFilesOnDisk::fileIsGone(const DocumentPtr& document) {
    if (!document || document->fileURL().isEmpty())
        return false;
    check(document);
    return document->deletedOnDisk() || !document->linkedOnDisk().isEmpty();
}

QString OpenFilesOnDisk::causeOfGitCommand(const QStringList& arguments) {
    // The command is the first argument that is no option; names come after it.
    const auto command = std::find_if(arguments.cbegin(), arguments.cend(),
                                      [](const QString& a) { return !a.startsWith(u'-'); });
    if (command == arguments.cend())
        return {};
    if (*command == QLatin1String("checkout")) {
        // Paths given (from standard input): the files' changes are thrown away.
        return arguments.contains(QStringLiteral("--pathspec-from-file=-"))
                   ? QStringLiteral("Source Control’s discard")
                   : QStringLiteral("Source Control’s branch switch");
    }
    if (*command == QLatin1String("stash"))
        return QStringLiteral("Source Control’s stash");
    if (*command == QLatin1String("merge"))
        return QStringLiteral("Source Control’s merge");
    if (*command == QLatin1String("rebase"))
        return QStringLiteral("Source Control’s rebase");
    return {};
}

QString OpenFilesOnDisk::diskNote(const Document& document) {
    const QString name = document.displayName();
    const QString& by = document.diskChangedBy();
    if (!document.linkedOnDisk().isEmpty())
        return by.isEmpty() ? QStringLiteral("“%1” has become a symbolic link to “%2”.")
                                  .arg(name, document.linkedOnDisk())
                            : QStringLiteral("%3 made “%1” a symbolic link to “%2”.")
                                  .arg(name, document.linkedOnDisk(), by);
    if (document.deletedOnDisk())
        return by.isEmpty() ? QStringLiteral("“%1” was deleted on disk.").arg(name)
                            : QStringLiteral("“%1” was deleted on disk by %2.").arg(name, by);
    if (document.changedOnDisk())
        return QStringLiteral("“%1” has been changed on disk by %2.")
            .arg(name, by.isEmpty() ? QStringLiteral("another program") : by);
    return {};
}

QString OpenFilesOnDisk::diskNotice(const Document& document) {
    const QString note = diskNote(document);
    if (note.isEmpty())
        return {};
    if (!document.linkedOnDisk().isEmpty())
        return note + QStringLiteral(" Your text is kept here; saving asks before it writes to the file "
                                     "the link points to.");
    if (document.deletedOnDisk())
        return note + QStringLiteral(" Its text is kept here; saving writes the file again.");
    return note + QStringLiteral(" Your text is kept here; saving asks before it replaces the file.");
}
