#include "OpenFilesOnDisk.h"

#include "Models/TextStatistics.h"
#include "Services/BackgroundWork.h"
#include "Services/FileWatch.h"
#include "Services/PathUtilities.h"
#include "Services/TextFiles.h"
#include "Services/UserNotices.h"

#include <QFile>
#include <QPointer>
#include <QThreadPool>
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
    if (!PathUtilities::namesLocalFile(url))
        return false;
    struct stat st;
    // A file too large is refused at once, by read().
    return ::stat(PathUtilities::nativePath(url).constData(), &st) == 0 && S_ISREG(st.st_mode) &&
           st.st_size > backgroundBytes && st.st_size <= TextFiles::maximumSize;
}

QThreadPool& pool() {
    static QThreadPool& threads = BackgroundWork::newPool(2);
    return threads;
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
    for (auto it = m_attributions.begin(); it != m_attributions.end();)
        it = isOpen(it.key()) ? std::next(it) : m_attributions.erase(it);
    // A read for a tab since closed is dropped when it ends; a save's entry goes when it ends.
    for (auto it = m_reads.begin(); it != m_reads.end();)
        it = isOpen(it.key()) || it->saving ? std::next(it) : m_reads.erase(it);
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

bool OpenFilesOnDisk::isOpen(const Document* document) const {
    return std::any_of(m_documents.cbegin(), m_documents.cend(),
                       [&](const DocumentPtr& d) { return d.get() == document; });
}

void OpenFilesOnDisk::check(const DocumentPtr& document, const QString& cause) {
    if (!document || !document->fileURL().isLocalFile())
        return;
    if (const auto besides = m_reads.find(document.get()); besides != m_reads.end() && besides->saving) {
        // The save changes the file now; its end looks again.
        besides->again = true;
        if (!cause.isEmpty())
            besides->cause = cause;
        return;
    }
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
    if (now.size > DocumentFiles::backgroundBytes) {
        const auto besides = m_reads.find(document.get());
        if (besides != m_reads.end() && besides->running) {
            // One read at a time: this change is looked at when it ends.
            besides->again = true;
            if (!cause.isEmpty())
                besides->cause = cause;
            return;
        }
        return readBeside(document, now, cause);
    }
    applyReading(document, now, cause,
                 readChanged(native, document->fileURL().toLocalFile(), document->diskDigest(),
                             !document->isModified()));
}

OpenFilesOnDisk::Reading OpenFilesOnDisk::readChanged(const QByteArray& nativePath,
                                                      const QString& displayPath,
                                                      const QByteArray& knownDigest, bool wantText) {
    Reading reading;
    QString error;
    std::optional<TextFiles::Contents> contents = TextFiles::readFile(nativePath, displayPath, &error);
    if (!contents)
        return reading; // unreadable now (too large, no permission)
    reading.readable = true;
    reading.stamp = contents->stamp;
    reading.digest = TextFiles::digest(contents->bytes);
    // Only text that differs can replace the text here, and only an unmodified text is replaced.
    if (wantText && reading.digest != knownDigest)
        reading.text = TextFiles::decodeStrict(contents->bytes, &error);
    return reading;
}

void OpenFilesOnDisk::readBeside(const DocumentPtr& document, const DiskStamp& now, const QString& cause) {
    BesideRead& besides = m_reads[document.get()];
    besides.running = true;
    besides.again = false;
    besides.cause.clear();
    const quint64 generation = besides.generation;
    const QByteArray native = PathUtilities::nativePath(document->fileURL());
    const QString display = document->fileURL().toLocalFile();
    const QByteArray known = document->diskDigest();
    const bool wantText = !document->isModified();
    const QPointer<OpenFilesOnDisk> self(this);
    const std::weak_ptr<Document> weak = document;
    DocumentFiles::pool().start([self, weak, generation, native, display, known, wantText, now, cause] {
        Reading reading = readChanged(native, display, known, wantText);
        BackgroundWork::toMainThread(
            [self, weak, generation, now, cause, reading = std::move(reading)]() mutable {
                const DocumentPtr document = weak.lock();
                if (!self || !document)
                    return;
                const auto besides = self->m_reads.find(document.get());
                // A tab since closed, or a file since saved: what was read is no news.
                if (besides == self->m_reads.end() || besides->generation != generation ||
                    !self->isOpen(document.get()))
                    return;
                besides->running = false;
                const bool again = besides->again;
                const QString againCause = besides->cause;
                besides->again = false;
                besides->cause.clear();
                self->applyReading(document, now, cause, std::move(reading));
                if (again)
                    self->check(document, againCause);
            });
    });
}

void OpenFilesOnDisk::applyReading(const DocumentPtr& document, const DiskStamp& now, const QString& cause,
                                   Reading reading) {
    auto keepTextAndMark = [&] {
        // The text here stays; the tab says the file changed, and Save asks first.
        document->setDiskChangedBy(attribute(document, now, cause));
        document->setChangedOnDisk(true);
    };
    if (!reading.readable)
        return keepTextAndMark();
    if (reading.digest == document->diskDigest()) {
        // Only touched, or back to the text that was read.
        document->setDiskState(reading.stamp, reading.digest);
        document->setChangedOnDisk(false);
        document->setDiskChangedBy({});
        return;
    }
    if (document->isModified() || !reading.text)
        return keepTextAndMark();
    document->reload(*reading.text);
    if (const auto ending = TextStatistics::firstLineEnding(*reading.text))
        document->setLineEnding(*ending);
    reading.text.reset();
    document->setDiskState(reading.stamp, reading.digest);
    document->setChangedOnDisk(false);
    document->setDiskChangedBy({});
}

void OpenFilesOnDisk::setSaving(const DocumentPtr& document, bool saving) {
    if (!document)
        return;
    BesideRead& besides = m_reads[document.get()];
    besides.saving = saving;
    // A read begun before the save tells of a file the save replaces.
    ++besides.generation;
    besides.running = false;
    if (saving)
        return;
    const bool again = besides.again;
    const QString cause = besides.cause;
    besides.again = false;
    besides.cause.clear();
    if (!isOpen(document.get())) {
        m_reads.remove(document.get());
        return;
    }
    if (again)
        check(document, cause);
}

OpenFilesOnDisk::SaveLookInput OpenFilesOnDisk::saveLookInput(const Document& document) {
    return {PathUtilities::nativePath(document.fileURL()), document.fileURL().toLocalFile(),
            document.diskStamp(), document.diskDigest(), document.changedOnDisk()};
}

OpenFilesOnDisk::SaveLook OpenFilesOnDisk::lookBeforeSaving(const SaveLookInput& input) {
    // A last look at the file, so a change whose notification was missed (or has not come
    // yet) is not overwritten unseen either.
    SaveLook look;
    look.now = TextFiles::stampOf(input.nativePath);
    const DiskStamp& now = look.now;
    if (!now.link.isEmpty() && now.link != input.read.link) {
        look.kind = SaveCheck::Kind::linked; // also when it names nothing yet
        look.linkTarget = linkText(now.link);
        return look;
    }
    if (!now.exists)
        return look; // nothing to overwrite: saving writes the file again
    bool changed = input.changedOnDisk;
    // (A document whose file was never read here has nothing to compare with.)
    if (!changed && input.read.exists && now != input.read) {
        // Touched, or changed: the bytes tell.
        QString ignored;
        const std::optional<TextFiles::Contents> contents =
            TextFiles::readFile(input.nativePath, input.displayPath, &ignored);
        // A folder in the file's place is no text to lose; the write says why it fails.
        if (!contents && PathUtilities::isFolder(input.nativePath))
            return look;
        const QByteArray digest = contents ? TextFiles::digest(contents->bytes) : QByteArray();
        changed = digest != input.digest;
        if (!changed) {
            look.touched = contents->stamp;
            look.touchedDigest = digest;
        }
    }
    if (changed)
        look.kind = SaveCheck::Kind::changed;
    return look;
}

OpenFilesOnDisk::SaveCheck OpenFilesOnDisk::takeLook(const DocumentPtr& document, const SaveLook& look) {
    if (look.touched)
        document->setDiskState(*look.touched, look.touchedDigest);
    switch (look.kind) {
    case SaveCheck::Kind::clear:
        return {};
    case SaveCheck::Kind::linked:
        return {SaveCheck::Kind::linked, {}, look.linkTarget};
    case SaveCheck::Kind::changed:
        break;
    }
    const QString cause =
        document->changedOnDisk() ? document->diskChangedBy() : attribute(document, look.now, {});
    return {SaveCheck::Kind::changed, cause, {}};
}

OpenFilesOnDisk::SaveCheck OpenFilesOnDisk::beforeSaving(const DocumentPtr& document) {
    return takeLook(document, lookBeforeSaving(saveLookInput(*document)));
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
