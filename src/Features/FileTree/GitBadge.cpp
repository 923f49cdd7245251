/*
 * Derives a file-tree row's git letter and colour from the repository's status list. The per-entry
 * overload picks one change by precedence. The path overload turns the row's absolute path bytes
 * into a path relative to the repository root. For a file it finds the file's own entry; for a
 * folder it sums up every entry below it.
 */
#include "GitBadge.h"

#include "Features/SourceControl/SourceControlRules.h"
#include "Services/PathUtilities.h"

#include <QFile>

namespace {

GitBadge badgeFor(GitFileChange change) {
    const SourceControlRules::StatusMark mark = SourceControlRules::changeMark(change);
    return {mark.letter, mark.color};
}

} // namespace

std::optional<GitBadge> gitBadge(const GitFileStatus& entry) {
    // Both sides added or both deleted is unmerged too, though neither letter is "U".
    if (entry.isConflicted())
        return badgeFor(GitFileChange::conflicted);
    if (entry.unstaged)
        return badgeFor(*entry.unstaged);
    if (entry.staged)
        return badgeFor(*entry.staged);
    return std::nullopt;
}

std::optional<GitBadge> gitBadge(const std::optional<QString>& repoURL, const QList<GitFileStatus>& status,
                                 const QByteArray& itemPath, bool isDirectory) {
    if (!repoURL)
        return std::nullopt;
    QByteArray root = PathUtilities::cleanPath(QFile::encodeName(*repoURL));
    if (!root.endsWith('/'))
        root += '/';
    const QByteArray item = PathUtilities::cleanPath(itemPath);
    // The trailing "/" keeps a neighbour whose name merely begins with the root's
    // ("proj2" beside "proj") outside.
    if (!item.startsWith(root))
        return std::nullopt;
    // Example: the root "/w/proj/" and the item "/w/proj/src/a.c" give "src/a.c".
    const QByteArrayView relative = QByteArrayView(item).sliced(root.size());
    if (relative.isEmpty())
        return std::nullopt;

    // A file takes the first entry whose bytes equal its relative path.
    if (!isDirectory) {
        for (const GitFileStatus& entry : status) {
            if (entry.pathBytes == relative)
                return gitBadge(entry);
        }
        return std::nullopt;
    }

    bool any = false;
    bool untracked = false;
    for (const GitFileStatus& entry : status) {
        const QByteArrayView path(entry.pathBytes);
        // Example: for "src", the entry "src/a.c" counts, while "srcx/a.c" (no "/" at index 3) and
        // "src" itself do not.
        if (path.size() <= relative.size() || path[relative.size()] != '/' || !path.startsWith(relative))
            continue;
        // One unmerged entry decides at once, and the rest of the list is not scanned.
        if (entry.isConflicted())
            return badgeFor(GitFileChange::conflicted);
        any = true;
        untracked = untracked || entry.unstaged == GitFileChange::untracked;
    }
    if (!any)
        return std::nullopt;
    return untracked ? badgeFor(GitFileChange::untracked) : badgeFor(GitFileChange::modified);
}
