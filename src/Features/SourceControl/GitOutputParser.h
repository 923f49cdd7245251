#pragma once

#include "GitRecords.h"

#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <optional>

// Readers of git's machine-readable output. Pure functions: each line that does not
// have the expected shape is skipped on its own; nothing fails as a whole.
namespace GitOutput {

// `status --porcelain=v1 -z`: NUL-terminated entries "XY path"; a rename or copy is
// followed by one more entry holding the path it came from. Each entry keeps its path's
// bytes as git printed them (GitFileStatus::pathBytes).
QList<GitFileStatus> parseStatus(QByteArrayView output);
// The same from output already decoded (its paths' bytes are their UTF-8).
QList<GitFileStatus> parseStatus(QStringView text);

// `for-each-ref --format=%(HEAD)%00%(upstream) refs/heads`: the upstream ref of the
// checked-out branch, empty when it has none (or HEAD is detached or unborn).
QString currentUpstream(QStringView text);

struct AheadBehind {
    int ahead = 0;
    int behind = 0;
    bool operator==(const AheadBehind&) const = default;
};
// `rev-list --left-right --count <upstream>...HEAD`: "behind<TAB>ahead". Blank output
// is 0 and 0; any other shape is none (the counts stay as they were).
std::optional<AheadBehind> parseAheadBehind(QStringView text);

// `for-each-ref --format=%(refname:short)%00%(HEAD)%00%(upstream:short) refs/heads`.
QList<GitBranch> parseLocalBranches(QStringView text);
// `for-each-ref --format=%(refname) refs/remotes`: names without "refs/remotes/";
// symbolic "<remote>/HEAD" entries are left out.
QList<GitBranch> parseRemoteBranches(QStringView text);
// `remote -v`: each remote once, in the order of its first line, with that line's URL.
QList<GitRemote> parseRemotes(QStringView text);
// `stash list --pretty=format:%gd%x1f%s`.
QList<GitStash> parseStashes(QStringView text);
// `for-each-ref
// --format=%(refname:short)%00%(objecttype)%00%(*objectname)%00%(objectname)%00%(contents:subject)
// refs/tags`.
QList<GitTag> parseTags(QStringView text);
// `log --pretty=format:%H%x1f%an%x1f%ad%x1f%s`.
QList<GitCommit> parseLog(QStringView text);

// A remote URL as it may be shown (RemoteURL::shownAddress): an http(s) address without its user
// information and query values, any other without its password and secret query values. Texts
// that hold addresses (git's messages) go through RemoteURL::shown.
QString urlWithoutPassword(const QString& url);

// Why `git apply` refused a patch: its standard error, else "git apply failed (exit N)".
// What it printed on standard output is no reason and is not looked at.
QString applyFailureMessage(const QByteArray& standardError, int exitCode);

} // namespace GitOutput
