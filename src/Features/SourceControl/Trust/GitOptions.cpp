#include "RepositoryPrograms.h"

namespace RepositoryPrograms {

QStringList options(const Assessment& assessment, bool trusted, bool reading) {
    QStringList args;
    if (reading)
        args << QStringLiteral("--no-optional-locks");
    if (trusted || assessment.isPlain())
        return args;
    args << QStringLiteral("--git-dir=") + assessment.root + QStringLiteral("/.git")
         << QStringLiteral("--work-tree=") + assessment.root;
    args << QStringLiteral("-c") << QStringLiteral("core.hooksPath=/dev/null");
    args += assessment.offOptions;
    // Reads reach no other repository (a partial clone would fetch what it lacks) and do not
    // go into submodules, whose own configuration is theirs.
    for (const char* key :
         {"protocol.allow", "protocol.file.allow", "protocol.git.allow", "protocol.ssh.allow",
          "protocol.http.allow", "protocol.https.allow", "protocol.ext.allow"})
        args << QStringLiteral("-c") << QString::fromLatin1(key) + QStringLiteral("=never");
    args << QStringLiteral("-c") << QStringLiteral("diff.ignoreSubmodules=all") << QStringLiteral("-c")
         << QStringLiteral("submodule.recurse=false");
    return args;
}


} // namespace RepositoryPrograms
