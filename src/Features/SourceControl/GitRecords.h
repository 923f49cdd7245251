#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QUuid>
#include <optional>

// What git's short status letters say about one side (index or work tree) of a file.
enum class GitFileChange { modified, added, deleted, renamed, copied, untracked, conflicted };

// The case name ("modified", "added", ...).
QString gitFileChangeName(GitFileChange change);
// git's status letter: "M", "A", "D", "R", "C", "?" or "U".
QChar gitFileChangeLetter(GitFileChange change);
// The change a status letter names; any other letter (a blank among them) is none.
std::optional<GitFileChange> gitFileChange(QChar letter);

// One changed, staged or untracked file of the status list.
struct GitFileStatus {
    QUuid id;
    // Relative to the repository root with "/" separators; for a rename or copy the new path.
    QString path;
    // The same path as git printed it. A name that is not UTF-8 shows with U+FFFD in `path`,
    // which may be another file's name: whatever looks for a file's entry compares these.
    QByteArray pathBytes;
    std::optional<GitFileChange> staged;   // the index side
    std::optional<GitFileChange> unstaged; // the work-tree side
    // For a rename or copy, the path the file came from (needed to unstage a rename whole).
    std::optional<QString> originalPath;

    // Unmerged: "U" on either side, or both sides added or both deleted.
    bool isConflicted() const;
    // Equal apart from the id.
    bool sameContent(const GitFileStatus& other) const;
    bool operator==(const GitFileStatus&) const = default;
};

struct GitBranch {
    QUuid id;
    QString name;
    bool isRemote = false;
    bool isCurrent = false;
    std::optional<QString> upstream;

    bool sameContent(const GitBranch& other) const;
    bool operator==(const GitBranch&) const = default;
};

struct GitRemote {
    QUuid id;
    QString name;
    QString url; // without a password

    bool sameContent(const GitRemote& other) const;
    bool operator==(const GitRemote&) const = default;
};

struct GitStash {
    int id = 0;    // position of its line in git's output
    QString label; // the stash's reference, e.g. "stash@{0}"
    QString message;

    bool sameContent(const GitStash& other) const { return *this == other; }
    bool operator==(const GitStash&) const = default;
};

struct GitTag {
    QUuid id;
    QString name;
    std::optional<QString> annotation; // the subject of an annotated tag
    std::optional<QString> sha;        // the object the tag points to

    bool sameContent(const GitTag& other) const;
    bool operator==(const GitTag&) const = default;
};

struct GitCommit {
    QString id; // the full commit hash
    QString author;
    QString date; // year-month-day
    QString summary;

    bool operator==(const GitCommit&) const = default;
};

// A merge or a rebase that stopped and waits for the user to finish or abort it.
struct GitOperationInProgress {
    enum class Kind { none, merge, rebase };
    Kind kind = Kind::none;
    // The branch a rebase works on; empty for a merge, or when the rebase started detached.
    QString branch;

    bool operator==(const GitOperationInProgress&) const = default;
};

// Equal lists apart from the ids of their records.
template <typename Record> bool sameContent(const QList<Record>& a, const QList<Record>& b) {
    if (a.size() != b.size())
        return false;
    for (qsizetype i = 0; i < a.size(); ++i) {
        if (!a[i].sameContent(b[i]))
            return false;
    }
    return true;
}
