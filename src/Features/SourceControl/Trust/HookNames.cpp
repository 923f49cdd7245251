/*
 * The names of the hooks git can run, 28 in all, built once on the first call. A function-local
 * static is initialised safely even when threads race to call it. Every caller gets a reference to
 * the same list, which must not be changed.
 */
#include "RepositoryPrograms.h"

namespace RepositoryPrograms {

const QStringList& hookNames() {
    static const QStringList names = {
        QStringLiteral("applypatch-msg"),
        QStringLiteral("pre-applypatch"),
        QStringLiteral("post-applypatch"),
        QStringLiteral("pre-commit"),
        QStringLiteral("pre-merge-commit"),
        QStringLiteral("prepare-commit-msg"),
        QStringLiteral("commit-msg"),
        QStringLiteral("post-commit"),
        QStringLiteral("pre-rebase"),
        QStringLiteral("post-checkout"),
        QStringLiteral("post-merge"),
        QStringLiteral("pre-push"),
        QStringLiteral("pre-receive"),
        QStringLiteral("update"),
        QStringLiteral("proc-receive"),
        QStringLiteral("post-receive"),
        QStringLiteral("post-update"),
        QStringLiteral("reference-transaction"),
        QStringLiteral("push-to-checkout"),
        QStringLiteral("pre-auto-gc"),
        QStringLiteral("post-rewrite"),
        QStringLiteral("sendemail-validate"),
        QStringLiteral("fsmonitor-watchman"),
        QStringLiteral("p4-changelist"),
        QStringLiteral("p4-prepare-changelist"),
        QStringLiteral("p4-post-changelist"),
        QStringLiteral("p4-pre-submit"),
        QStringLiteral("post-index-change"),
    };
    return names;
}

} // namespace RepositoryPrograms
