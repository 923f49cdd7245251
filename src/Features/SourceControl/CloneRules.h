#pragma once

#include <QString>
#include <optional>

// The rules of the clone dialog, apart from any window.
namespace CloneRules {

// The folder name an address suggests: its last non-empty "/"-piece with every ".git"
// removed ("https://host/owner/repo.git" and "git@host:owner/repo.git" give "repo"). The
// user name and password are never part of it, and an address of a host alone gives the
// host without its port.
QString folderName(const QString& remoteURL);

// Whether Clone may start: an address and a folder name that are not blank (spaces and
// tabs) and a parent folder.
bool canStart(const QString& remoteURL, const std::optional<QString>& parent, const QString& folderName);

// Why a folder name cannot name one new folder inside the parent ("a/b", ".", ".."),
// or none.
std::optional<QString> folderNameRefusal(const QString& folderName);

// Why cloning into `target` is refused before git runs: it exists, is a folder and
// holds at least one entry. A target that cannot be listed (a file) is left to git.
std::optional<QString> targetRefusal(const QString& target);

} // namespace CloneRules
