/*
 * Turns git state into what the source control view shows and allows: branch titles, the warning
 * tool tip and conflict bar for a merge or rebase in progress, a one-line error headline, ahead
 * and behind counts, commit and upstream checks, and the marks and names in the file list. Each
 * function works only from its arguments and keeps no state, so calls can come in any order. The
 * four-argument canCommit builds on commitBlockedReason, so a rebase blocks committing even when
 * amending.
 */
#include "SourceControlRules.h"

#include <QRegularExpression>

#include "Services/Whitespace.h"

namespace SourceControlRules {

// An empty branch name shows an em dash, so the title is never blank.
QString branchTitle(const QString& branch) {
    return branch.isEmpty() ? QStringLiteral("\u2014") : branch;
}

QString branchTitle(const QString& branch, const GitOperationInProgress& inProgress) {
    if (inProgress.kind != GitOperationInProgress::Kind::rebase)
        return branchTitle(branch);
    return inProgress.branch.isEmpty() ? QStringLiteral("Rebasing")
                                       : QStringLiteral("Rebasing ") + inProgress.branch;
}

// Conflicted files with no operation in progress still get the merge-conflict tip; an empty string
// means no tip at all.
QString warningToolTip(const GitOperationInProgress& inProgress, qsizetype conflicted) {
    using Kind = GitOperationInProgress::Kind;
    switch (inProgress.kind) {
    case Kind::rebase:
        return conflicted > 0 ? QStringLiteral("Rebase stopped on conflicts in working tree")
                              : QStringLiteral("Rebase in progress");
    case Kind::merge:
        return conflicted > 0 ? QStringLiteral("Merge conflicts in working tree")
                              : QStringLiteral("Merge in progress: commit to conclude it");
    case Kind::none:
        break;
    }
    return conflicted > 0 ? QStringLiteral("Merge conflicts in working tree") : QString();
}

// The bar shows when anything conflicts or an operation runs. Only a rebase offers Continue, and
// it is enabled only at zero conflicts: a rebase with 2 conflicted files reads "2 conflicted" with
// Continue shown but disabled. With no operation in progress there is no abort label.
ConflictBar conflictBar(const GitOperationInProgress& inProgress, qsizetype conflicted) {
    using Kind = GitOperationInProgress::Kind;
    ConflictBar bar;
    bar.shown = conflicted > 0 || inProgress.kind != Kind::none;
    if (!bar.shown)
        return bar;
    const QString count = QString::number(conflicted) + QStringLiteral(" conflicted");
    switch (inProgress.kind) {
    case Kind::merge:
        bar.text = conflicted > 0 ? count : QStringLiteral("Merge in progress");
        bar.abortLabel = QStringLiteral("Abort Merge");
        break;
    case Kind::rebase:
        bar.text = conflicted > 0 ? count : QStringLiteral("Rebase in progress");
        bar.abortLabel = QStringLiteral("Abort Rebase");
        bar.offersContinue = true;
        bar.canContinue = conflicted == 0;
        break;
    case Kind::none:
        bar.text = count;
        break;
    }
    return bar;
}

QString commitBlockedReason(const GitOperationInProgress& inProgress) {
    if (inProgress.kind != GitOperationInProgress::Kind::rebase)
        return {};
    return QStringLiteral("A rebase is in progress: resolve and stage the conflicts, then choose "
                          "Continue Rebase, or Abort Rebase.");
}

QString errorHeadline(const QString& message) {
    // Splits at CRLF, LF, CR and the Unicode line and paragraph separators, dropping empty pieces.
    const QStringList lines = message.split(
        QRegularExpression(QStringLiteral("\\r\\n|[\\n\\r\\x{2028}\\x{2029}]")), Qt::SkipEmptyParts);
    // Most telling first: git ends with "fatal:" and reports each problem with "error:".
    static const QRegularExpression kinds[] = {
        QRegularExpression(QStringLiteral("^\\s*(remote:\\s*)?fatal:"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^\\s*(remote:\\s*)?error:"),
                           QRegularExpression::CaseInsensitiveOption),
        QRegularExpression(QStringLiteral("^\\s*CONFLICT\\b")),
        QRegularExpression(QStringLiteral("^\\s*could not apply\\b"),
                           QRegularExpression::CaseInsensitiveOption),
    };
    // The kinds loop is outer, so a "fatal:" line anywhere beats an earlier "error:" line; within
    // one kind, the first matching line is returned trimmed.
    for (const QRegularExpression& kind : kinds) {
        for (const QString& line : lines) {
            if (kind.match(line).hasMatch())
                return line.trimmed();
        }
    }
    // When no line is telling, all lines that are not blank are joined with spaces; an empty
    // message gives an empty string.
    QStringList shown;
    for (const QString& line : lines) {
        if (!line.trimmed().isEmpty())
            shown.append(line.trimmed());
    }
    return shown.join(u' ');
}

QString aheadBehindText(int ahead, int behind) {
    // Both counts at or below zero give no text; otherwise both are shown, so ahead 3 and behind 0
    // gives "↑3 ↓0".
    if (ahead <= 0 && behind <= 0)
        return {};
    return QStringLiteral("\u2191%1 \u2193%2").arg(ahead).arg(behind);
}

bool canCommit(bool amend, const QString& message, const QList<GitFileStatus>& status) {
    // Amending needs neither a message nor a staged change here; otherwise the message must hold
    // more than spaces, tabs and line breaks, and at least one entry must be staged.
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

bool canCommit(bool amend, const QString& message, const QList<GitFileStatus>& status,
               const GitOperationInProgress& inProgress) {
    return commitBlockedReason(inProgress).isEmpty() && canCommit(amend, message, status);
}

// True only when the current local branch has no upstream, or is not listed, and some remote
// exists to set one on; remote branches of the same name are skipped.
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

// Prefers "origin", then the first remote, and gives an empty string when there are none.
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
        // A conflicted change falls through to the "!" mark after the switch.
        break;
    }
    return {QStringLiteral("!"), SystemColor::orange};
}

StatusMark statusMark(const GitFileStatus& entry) {
    // An unstaged change wins over a staged one: a file with a staged add and an unstaged modify
    // shows "M". A file with neither gets a middle dot.
    const std::optional<GitFileChange> shown = entry.unstaged ? entry.unstaged : entry.staged;
    if (!shown)
        return {QStringLiteral("\u00B7"), SystemColor::yellow};
    return changeMark(*shown);
}

QString fileName(const QString& path) {
    // An untracked folder is listed as "dir/": keep its name and the slash that marks it.
    const qsizetype end = path.endsWith(u'/') ? path.size() - 1 : path.size();
    // The search starts before a trailing slash: "a/dir/" has end 5 and its slash at 1, so the
    // result is "dir/". A path with no slash is returned whole.
    const qsizetype slash = path.lastIndexOf(u'/', end - 1);
    return slash < 0 ? path : path.mid(slash + 1);
}

} // namespace SourceControlRules
