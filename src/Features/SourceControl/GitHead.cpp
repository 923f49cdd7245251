/*
 * Reads repository state from files without running git. gitDirectory finds the repository folder,
 * following a `.git` file's "gitdir: " line. branch, onBranch and operationInProgress then read
 * HEAD, the rebase folders and MERGE_HEAD inside it. Every read goes through readSmallFile, which
 * takes only regular files of at most 4096 bytes, and its text is strictly decoded. Names
 * containing control characters or line separators give none.
 */
#include "GitHead.h"

#include "Services/TextUtilities.h"

#include <QDir>
#include <QFileInfo>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace GitHead {

namespace {

constexpr qint64 maxFileSize = 4096;
// Counts HEAD reads by branch() only; onBranch does not add to it.
int readCount = 0;

// The bytes of a regular file of at most 4 KB. A FIFO, a device, a symlink loop or a huge
// file gives none: opening never waits for a writer, and nothing big is read.
std::optional<QByteArray> readSmallFile(const QString& path) {
    const QByteArray native = QFile::encodeName(path);
    // O_NONBLOCK makes opening a FIFO with no writer return at once, and O_NOCTTY keeps a terminal
    // device from becoming the controlling terminal.
    const int fd = ::open(native.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0)
        return std::nullopt;
    struct stat st = {};
    std::optional<QByteArray> result;
    // fstat on the open descriptor checks the very file that is then read, not whatever the path
    // names later.
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_size <= maxFileSize) {
        // One byte beyond the limit: a read that fills all 4097 bytes shows that the file is too
        // big.
        QByteArray bytes(maxFileSize + 1, Qt::Uninitialized);
        qsizetype total = 0;
        while (total < bytes.size()) {
            const ssize_t n = ::read(fd, bytes.data() + total, size_t(bytes.size() - total));
            if (n < 0 && errno == EINTR)
                continue;
            // Zero is end of file; any other error stops the loop with the bytes read so far.
            if (n <= 0)
                break;
            total += n;
        }
        if (total <= maxFileSize) { // it may have grown since fstat
            bytes.truncate(total);
            result = bytes;
        }
    }
    ::close(fd);
    return result;
}

std::optional<QString> readSmallText(const QString& path) {
    const std::optional<QByteArray> bytes = readSmallFile(path);
    if (!bytes)
        return std::nullopt;
    return TextUtilities::decodeUtf8Strict(*bytes);
}

// Empty text counts as hex, so callers check the length first.
bool isHexDigits(QStringView text) {
    for (QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F')))
            return false;
    }
    return true;
}

// Control characters and the two Unicode line separators: a name with one would not stay on
// the one line of the status bar.
bool hasControlCharacters(QStringView text) {
    for (QChar c : text) {
        const QChar::Category category = c.category();
        if (category == QChar::Other_Control || category == QChar::Separator_Line ||
            category == QChar::Separator_Paragraph)
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> gitDirectory(const QString& folder) {
    const QString dotGit = QDir(folder).filePath(QStringLiteral(".git"));
    const QFileInfo info(dotGit);
    if (info.isDir())
        return dotGit;
    if (!info.isFile())
        return std::nullopt;
    // A worktree or submodule: ".git" is a file naming the repository folder.
    const std::optional<QString> text = readSmallText(dotGit);
    const QString prefix = QStringLiteral("gitdir: ");
    if (!text || !text->startsWith(prefix))
        return std::nullopt;
    // Only the first line after the prefix is used, trimmed. A relative target is resolved against
    // `folder`, while an absolute one is kept. Example: "gitdir: ../.git/worktrees/x" in /r/w
    // gives /r/.git/worktrees/x.
    const QString target = text->mid(prefix.size()).section(QLatin1Char('\n'), 0, 0).trimmed();
    if (target.isEmpty() || hasControlCharacters(target))
        return std::nullopt;
    return QDir::cleanPath(QDir(folder).absoluteFilePath(target));
}

std::optional<QString> branch(const QString& folder) {
    const std::optional<QString> gitDir = gitDirectory(folder);
    if (!gitDir)
        return std::nullopt;
    ++readCount;
    const std::optional<QString> head = readSmallText(QDir(*gitDir).filePath(QStringLiteral("HEAD")));
    if (!head)
        return std::nullopt;
    const QString prefix = QStringLiteral("ref: refs/heads/");
    // "ref: refs/heads/main" gives "main"; a ref outside refs/heads gives none.
    if (head->startsWith(prefix)) {
        const QString name = head->mid(prefix.size()).trimmed();
        if (name.isEmpty() || hasControlCharacters(name))
            return std::nullopt;
        return name;
    }
    const QString hash = head->trimmed();
    // 40 hex digits is a SHA-1 object name and 64 a SHA-256 one; both are shortened to their first
    // 7.
    if ((hash.size() == 40 || hash.size() == 64) && isHexDigits(hash))
        return hash.left(7);
    return std::nullopt;
}

bool onBranch(const QString& folder) {
    const std::optional<QString> gitDir = gitDirectory(folder);
    if (!gitDir)
        return false;
    const std::optional<QString> head = readSmallText(QDir(*gitDir).filePath(QStringLiteral("HEAD")));
    // 16 is the length of "ref: refs/heads/". Unlike branch(), control characters in the name are
    // not checked here.
    return head && head->startsWith(QStringLiteral("ref: refs/heads/")) && !head->mid(16).trimmed().isEmpty();
}

GitOperationInProgress operationInProgress(const QString& folder) {
    GitOperationInProgress result;
    const std::optional<QString> gitDir = gitDirectory(folder);
    if (!gitDir)
        return result;
    const QDir dir(*gitDir);
    // rebase-merge is checked before rebase-apply. A rebase-apply folder holding "applying"
    // belongs to a mailbox being applied and is skipped.
    for (const QString& state : {QStringLiteral("rebase-merge"), QStringLiteral("rebase-apply")}) {
        const QString path = dir.filePath(state);
        if (!QFileInfo(path).isDir() || QFileInfo::exists(path + QStringLiteral("/applying")))
            continue;
        result.kind = GitOperationInProgress::Kind::rebase;
        const std::optional<QString> head = readSmallText(path + QStringLiteral("/head-name"));
        const QString prefix = QStringLiteral("refs/heads/");
        if (head && head->startsWith(prefix)) {
            const QString name = head->mid(prefix.size()).trimmed();
            // An empty name is kept here, unlike in branch().
            if (!hasControlCharacters(name))
                result.branch = name;
        }
        return result;
    }
    // A merge is reported only when no rebase was found.
    if (QFileInfo::exists(dir.filePath(QStringLiteral("MERGE_HEAD"))))
        result.kind = GitOperationInProgress::Kind::merge;
    return result;
}

// Each path is added only when it exists with the expected type. For a worktree, both the `.git`
// file and the folder it points to are watched.
QStringList watchedPaths(const QString& folder) {
    QStringList paths;
    if (QFileInfo(folder).isDir())
        paths << folder;
    const QString dotGit = QDir(folder).filePath(QStringLiteral(".git"));
    if (QFileInfo(dotGit).isFile())
        paths << dotGit;
    if (const std::optional<QString> gitDir = gitDirectory(folder); gitDir && QFileInfo(*gitDir).isDir()) {
        paths << *gitDir;
        const QString head = QDir(*gitDir).filePath(QStringLiteral("HEAD"));
        if (QFileInfo(head).isFile())
            paths << head;
    }
    return paths;
}

int headReads() {
    return readCount;
}

} // namespace GitHead
