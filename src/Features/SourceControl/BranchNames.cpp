/*
 * Maps a remote-tracking branch to its local name by cutting off the longest matching remote, or
 * else the first piece.
 */
#include "BranchNames.h"

namespace BranchNames {

QString localName(const QString& remoteBranch, const QStringList& remoteNames) {
    qsizetype longest = -1;
    for (const QString& remote : remoteNames) {
        // The length check keeps at() in range.
        if (!remote.isEmpty() && remote.size() > longest && remoteBranch.size() > remote.size() &&
            remoteBranch.startsWith(remote) && remoteBranch.at(remote.size()) == QLatin1Char('/'))
            longest = remote.size();
    }
    QStringList pieces;
    if (longest >= 0) {
        pieces = remoteBranch.mid(longest + 1).split(QLatin1Char('/'), Qt::SkipEmptyParts);
    } else {
        pieces = remoteBranch.split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!pieces.isEmpty())
            pieces.removeFirst();
    }
    const QString local = pieces.join(QLatin1Char('/'));
    // When nothing is left, as with "origin/" and the remote "origin", the name comes back
    // unchanged.
    return local.isEmpty() ? remoteBranch : local;
}

} // namespace BranchNames
