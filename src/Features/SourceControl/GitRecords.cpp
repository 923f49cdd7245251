#include "GitRecords.h"

QString gitFileChangeName(GitFileChange change) {
    switch (change) {
    case GitFileChange::modified:
        return QStringLiteral("modified");
    case GitFileChange::added:
        return QStringLiteral("added");
    case GitFileChange::deleted:
        return QStringLiteral("deleted");
    case GitFileChange::renamed:
        return QStringLiteral("renamed");
    case GitFileChange::copied:
        return QStringLiteral("copied");
    case GitFileChange::untracked:
        return QStringLiteral("untracked");
    case GitFileChange::conflicted:
        return QStringLiteral("conflicted");
    }
    return {};
}

std::optional<GitFileChange> gitFileChange(QChar letter) {
    switch (letter.unicode()) {
    case 'M':
        return GitFileChange::modified;
    case 'A':
        return GitFileChange::added;
    case 'D':
        return GitFileChange::deleted;
    case 'R':
        return GitFileChange::renamed;
    case 'C':
        return GitFileChange::copied;
    case '?':
        return GitFileChange::untracked;
    case 'U':
        return GitFileChange::conflicted;
    default:
        return std::nullopt;
    }
}

bool GitFileStatus::isConflicted() const {
    if (staged == GitFileChange::conflicted || unstaged == GitFileChange::conflicted)
        return true;
    return staged && staged == unstaged &&
           (*staged == GitFileChange::added || *staged == GitFileChange::deleted);
}

bool GitFileStatus::sameContent(const GitFileStatus& other) const {
    return path == other.path && staged == other.staged && unstaged == other.unstaged &&
           originalPath == other.originalPath;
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
