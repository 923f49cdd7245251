#pragma once

#include <QString>
#include <optional>

// Files in a project that tell a version manager's shim (pyenv, rbenv, nodenv, asdf) which
// interpreter to start: ".python-version", ".ruby-version", ".node-version" and ".tool-versions",
// read in the folder a program runs in and every folder above it.
//
// A plain version name only chooses among the interpreters the user installed under the
// manager's own folder. A name that is a path (absolute, from the home folder, or climbing out
// with "..") or that asks for a source (asdf's "path:" and "ref:") makes the shim start a
// program from anywhere, or build one; older shims follow such names without a question.
namespace VersionFiles {

// Why running in `folder` is refused: the version file and line whose name is not plain, and
// what that name is. None when every version file at or above `folder` names plain versions.
std::optional<QString> refusal(const QString& folder);

// Whether one word of a version file names a version inside the manager's own folder.
bool isPlainVersion(QStringView word);

} // namespace VersionFiles
