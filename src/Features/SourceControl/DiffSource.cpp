/*
 * Finds, in git's status list, the path a file was renamed or copied from on the staged or
 * unstaged side.
 */
#include "DiffSource.h"

namespace DiffSource {

std::optional<QString> renameSource(const QList<GitFileStatus>& status, const QString& path, bool staged) {
    // Only the first entry with a matching path decides; a non-rename or an empty or undecodable
    // source gives none.
    for (const GitFileStatus& entry : status) {
        if (entry.path != path)
            continue;
        const std::optional<GitFileChange> change = staged ? entry.staged : entry.unstaged;
        const bool renamedOrCopied = change == GitFileChange::renamed || change == GitFileChange::copied;
        if (!renamedOrCopied || !entry.originalPath || entry.originalPath->isEmpty() ||
            entry.originalPath->contains(QChar::ReplacementCharacter))
            return std::nullopt;
        return entry.originalPath;
    }
    return std::nullopt;
}

} // namespace DiffSource
