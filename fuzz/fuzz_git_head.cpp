// A folder's .git/HEAD (and a .git file's "gitdir: " line) of any bytes: the branch read from
// it is either none, the first 7 digits of a 40 or 64 digit hash, or a name taken from the
// file that fits on one line (no control characters or line breaks, no blanks at its ends).
#include "Features/SourceControl/GitHead.h"
#include "FuzzSupport.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

bool writeBytes(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
}

void checkBranch(const std::optional<QString>& branch, const QByteArray& head) {
    if (!branch)
        return;
    fuzzsupport::check(!branch->isEmpty());
    for (const QChar c : *branch) {
        const QChar::Category category = c.category();
        fuzzsupport::check(category != QChar::Other_Control && category != QChar::Separator_Line &&
                           category != QChar::Separator_Paragraph);
    }
    fuzzsupport::check(!branch->front().isSpace() && !branch->back().isSpace());
    fuzzsupport::check(QString::fromUtf8(head).contains(*branch));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static QTemporaryDir dir;
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString repository = dir.path() + QStringLiteral("/repo");
    const QString worktree = dir.path() + QStringLiteral("/worktree");
    static const bool made = QDir().mkpath(repository + "/.git") && QDir().mkpath(worktree);
    fuzzsupport::check(made);

    // As the HEAD file itself, and as HEAD after the prefix of a branch.
    for (const QByteArray& head : {bytes, "ref: refs/heads/" + bytes}) {
        fuzzsupport::check(writeBytes(repository + "/.git/HEAD", head));
        checkBranch(GitHead::branch(repository), head);
    }
    // As a worktree's .git file: whatever it points at, a branch still comes from a HEAD file.
    fuzzsupport::check(writeBytes(worktree + "/.git", "gitdir: " + bytes));
    const std::optional<QString> gitDir = GitHead::gitDirectory(worktree);
    if (gitDir)
        fuzzsupport::check(QDir::isAbsolutePath(*gitDir) && !gitDir->contains(QChar(0)));
    return 0;
}
