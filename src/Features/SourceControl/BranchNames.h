#pragma once

#include <QString>
#include <QStringList>

namespace BranchNames {

// The local branch a remote-tracking branch checks out as: the name without the
// longest configured remote that begins it and its "/" ("team/a/main" with the remote
// "team/a" gives "main"); without such a remote, without its first "/"-piece. Empty
// pieces are left out; when nothing is left, the whole name.
QString localName(const QString& remoteBranch, const QStringList& remoteNames = {});

} // namespace BranchNames
