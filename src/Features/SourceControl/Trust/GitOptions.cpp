#include "RepositoryPrograms.h"

namespace RepositoryPrograms {

QStringList options(const Assessment& assessment, bool reading) {
    QStringList args;
    if (reading)
        args << QStringLiteral("--no-optional-locks");
    // The work tree is the folder: a core.worktree of the repository's own leads nowhere else.
    args << QStringLiteral("--git-dir=") + assessment.gitDir
         << QStringLiteral("--work-tree=") + assessment.root;
    return args;
}

} // namespace RepositoryPrograms
