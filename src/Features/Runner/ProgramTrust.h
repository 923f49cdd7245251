#pragma once

#include <QString>
#include <optional>

// Whether a program the runner is about to start can only have been put where it is by the
// system or by this user.
//
// The rule, for the path as the kernel will follow it: every folder on the way, every link met
// and the place each link leads to, and the file itself, belong to root or to this user; the
// file is writable by neither its group nor others; and every folder on the way is writable by
// neither, unless it has the sticky bit. A sticky folder (as /tmp) lets others add entries but
// not remove or rename the entries of somebody else, so an entry that belongs to root or to this
// user below it stays what it is; an entry of another user in it does not pass, because that user
// can replace it at any time.
namespace ProgramTrust {

// Why `program` (an absolute path) must not be started: which file or folder breaks the rule
// and how. None when it passes, or when it does not exist (starting it then fails on its own).
std::optional<QString> refusal(const QString& program);

} // namespace ProgramTrust
