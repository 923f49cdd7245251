#pragma once

#include <QString>
#include <QStringList>
#include <optional>

// Rules that keep outside text (names, URLs, paths) from changing what a git command does.
namespace GitArguments {

// Every command that takes paths starts with this, so "*.c" or ":!z" name files, not patterns.
inline const QString literalPathspecs = QStringLiteral("--literal-pathspecs");

// Put before names and URLs, so that nothing after it is read as an option.
inline const QString endOfOptions = QStringLiteral("--end-of-options");

// Put before every git command: a repository's own configuration must not start programs
// that the command does not need (an fsmonitor hook on every status, a signature check on
// every log or show). What a command does need stays: hooks on commit, credential helpers
// and the SSH command on fetch, pull, push and clone.
QStringList safeConfiguration();

// Fixed options of every diff: no colours, external diff tools or text conversion, and
// the "a/" and "b/" prefixes that the diff parser and `git apply` expect.
QStringList diffOptions();

// The diff of one file: work tree against index, or index against HEAD (`staged`). With
// `source`, the path the file was renamed or copied from: git finds the pair only when both
// paths are asked for, and then shows the file's changes against its source.
QStringList fileDiff(const QString& file, bool staged, const std::optional<QString>& source = std::nullopt);
// What git shows for one commit (`sha` must not start with "-").
QStringList showCommit(const QString& sha);

// A refusal message when `value` (a name or URL; `what` says which, e.g. "branch name")
// starts with "-", which git could take for an option; none when it may be used.
std::optional<QString> refuseOptionLike(const QString& value, const QString& what);

// A refusal message for an empty or blank remote URL, or for one that starts with "-".
std::optional<QString> refuseRemoteURL(const QString& url);

} // namespace GitArguments
