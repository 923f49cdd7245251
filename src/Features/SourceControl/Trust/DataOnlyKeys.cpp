/*
 * Decides which configuration keys hold plain data, so that readConfig notes every other key. Keys
 * without a subsection match a fixed core, extensions, user and init list. Keys with a subsection
 * match only some remote, branch and submodule names.
 */
#include "ConfigurationText.h"
#include "RepositoryPrograms.h"

namespace RepositoryPrograms {

bool isDataOnlyKey(const QString& key) {
    const SplitKey k = splitRepoProgramKey(key);
    const QString& s = k.section;
    const QString& n = k.name;
    if (k.subsection.isEmpty()) {
        static const QStringList core = {
            QStringLiteral("repositoryformatversion"),
            QStringLiteral("bare"),
            QStringLiteral("filemode"),
            QStringLiteral("logallrefupdates"),
            QStringLiteral("ignorecase"),
            QStringLiteral("symlinks"),
            QStringLiteral("precomposeunicode"),
        };
        return (s == u"core" && core.contains(n)) ||
               (s == u"extensions" && (n == u"objectformat" || n == u"worktreeconfig")) ||
               (s == u"user" && (n == u"name" || n == u"email")) || (s == u"init" && n == u"defaultbranch");
    }
    // So "remote.origin.url" is data only, while "remote.origin.uploadpack" is not.
    return (s == u"remote" && (n == u"url" || n == u"pushurl" || n == u"fetch")) ||
           (s == u"branch" && (n == u"remote" || n == u"merge" || n == u"rebase")) ||
           (s == u"submodule" && (n == u"url" || n == u"active"));
}

} // namespace RepositoryPrograms
