/*
 * Maps GitFileChange values to their names and to git's status letters, and back, through a single
 * table. The table is indexed directly by enum value, and a compile-time check keeps that valid.
 * The records' sameContent methods compare every field except the generated id.
 */
#include "GitRecords.h"

#include <iterator>

namespace {

struct ChangeNaming {
    GitFileChange change;
    const char* name;
    char16_t letter;
};

constexpr ChangeNaming namings[] = {
    {GitFileChange::modified, "modified", u'M'},     {GitFileChange::added, "added", u'A'},
    {GitFileChange::deleted, "deleted", u'D'},       {GitFileChange::renamed, "renamed", u'R'},
    {GitFileChange::copied, "copied", u'C'},         {GitFileChange::untracked, "untracked", u'?'},
    {GitFileChange::conflicted, "conflicted", u'U'},
};

// naming() indexes the table by enum value, so row i must hold value i; reordering either the enum
// or the table stops the build here.
constexpr bool namingsInEnumOrder() {
    for (int i = 0; i < int(std::size(namings)); ++i) {
        if (static_cast<int>(namings[i].change) != i)
            return false;
    }
    return true;
}
static_assert(namingsInEnumOrder());

const ChangeNaming& naming(GitFileChange change) {
    return namings[static_cast<int>(change)];
}

} // namespace

QString gitFileChangeName(GitFileChange change) {
    return QString::fromLatin1(naming(change).name);
}

QChar gitFileChangeLetter(GitFileChange change) {
    return naming(change).letter;
}

// A linear search, so a blank or unknown letter gives nullopt.
std::optional<GitFileChange> gitFileChange(QChar letter) {
    for (const ChangeNaming& n : namings) {
        if (n.letter == letter.unicode())
            return n.change;
    }
    return std::nullopt;
}

bool GitFileStatus::isConflicted() const {
    if (staged == GitFileChange::conflicted || unstaged == GitFileChange::conflicted)
        return true;
    // "AA" (both added) and "DD" (both deleted) are unmerged pairs. Two empty sides are equal but
    // fail the first test.
    return staged && staged == unstaged &&
           (*staged == GitFileChange::added || *staged == GitFileChange::deleted);
}

bool GitFileStatus::sameContent(const GitFileStatus& other) const {
    // Every field but id is compared, so records from two parses of the same output match.
    return pathBytes == other.pathBytes && path == other.path && staged == other.staged &&
           unstaged == other.unstaged && originalPath == other.originalPath;
}

bool GitBranch::sameContent(const GitBranch& other) const {
    return name == other.name && isRemote == other.isRemote && isCurrent == other.isCurrent &&
           upstream == other.upstream;
}

bool GitRemote::sameContent(const GitRemote& other) const {
    return name == other.name && url == other.url;
}

bool GitTag::sameContent(const GitTag& other) const {
    return name == other.name && annotation == other.annotation && sha == other.sha;
}
