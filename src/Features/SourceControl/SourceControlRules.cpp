#include "SourceControlRules.h"

#include "Services/Whitespace.h"

namespace SourceControlRules {

QString branchTitle(const QString& branch) {
    return branch.isEmpty() ? QStringLiteral("\u2014") : branch;
}

QString aheadBehindText(int ahead, int behind) {
    if (ahead <= 0 && behind <= 0)
        return {};
    return QStringLiteral("\u2191%1 \u2193%2").arg(ahead).arg(behind);
}

bool canCommit(bool amend, const QString& message, const QList<GitFileStatus>& status) {
    if (amend)
        return true;
    if (Whitespace::trimmed(message, Whitespace::isSpaceTabOrLineBreak).isEmpty())
        return false;
    for (const GitFileStatus& entry : status) {
        if (entry.staged)
            return true;
    }
    return false;
}

bool upstreamMissingForCurrent(const QString& branch, const QList<GitBranch>& branches,
                               const QList<GitRemote>& remotes) {
    if (branch.isEmpty())
        return false;
    QString upstream;
    for (const GitBranch& candidate : branches) {
        if (!candidate.isRemote && candidate.name == branch) {
            upstream = candidate.upstream.value_or(QString());
            break;
        }
    }
    if (!upstream.isEmpty())
        return false;
    return !remotes.isEmpty();
}

QString upstreamRemote(const QList<GitRemote>& remotes) {
    for (const GitRemote& remote : remotes) {
        if (remote.name == QStringLiteral("origin"))
            return remote.name;
    }
    return remotes.isEmpty() ? QString() : remotes.first().name;
}

StatusMark changeMark(GitFileChange change) {
    switch (change) {
    case GitFileChange::modified:
        return {QStringLiteral("M"), SystemColor::yellow};
    case GitFileChange::added:
        return {QStringLiteral("A"), SystemColor::green};
    case GitFileChange::deleted:
        return {QStringLiteral("D"), SystemColor::red};
    case GitFileChange::renamed:
        return {QStringLiteral("R"), SystemColor::blue};
    case GitFileChange::copied:
        return {QStringLiteral("C"), SystemColor::blue};
    case GitFileChange::untracked:
        return {QStringLiteral("U"), SystemColor::green};
    case GitFileChange::conflicted:
        break;
    }
    return {QStringLiteral("!"), SystemColor::orange};
}

StatusMark statusMark(const GitFileStatus& entry) {
    const std::optional<GitFileChange> shown = entry.unstaged ? entry.unstaged : entry.staged;
    if (!shown)
        return {QStringLiteral("\u00B7"), SystemColor::yellow};
    return changeMark(*shown);
}

QString fileName(const QString& path) {
    // An untracked folder is listed as "dir/": keep its name and the slash that marks it.
    const qsizetype end = path.endsWith(u'/') ? path.size() - 1 : path.size();
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace SourceControlRules
