/*
 * Turns what git commands print into the records of GitRecords.h. Most readers split the output
 * into non-empty lines and split each line at a field separator (NUL, tab or 0x1F). A line with
 * the wrong field count is skipped, and each record gets a fresh QUuid, so two parses of the same
 * output differ only in their ids. The status reader alone works on raw bytes, so a path keeps the
 * exact bytes git printed. Remote URLs and apply errors go through RemoteURL before they are kept
 * or shown.
 */
#include "GitOutputParser.h"
#include "RemoteURL.h"

namespace GitOutput {

namespace {

// The output split at "\n" with empty lines dropped.
QList<QStringView> nonEmptyLines(QStringView text) {
    QList<QStringView> lines;
    for (QStringView line : text.tokenize(u'\n', Qt::SkipEmptyParts))
        lines.append(line);
    return lines;
}

// A line split at `separator`, empty parts kept.
QList<QStringView> parts(QStringView line, QChar separator) {
    QList<QStringView> result;
    for (QStringView part : line.tokenize(separator))
        result.append(part);
    return result;
}

// A field that is not a base-10 int, such as "" or "12a", counts as 0 instead of dropping the
// record.
int decimalOrZero(QStringView text) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : 0;
}

// An empty field becomes no value, so a branch with no upstream holds nullopt rather than "".
std::optional<QString> nonEmpty(QStringView text) {
    if (text.isEmpty())
        return std::nullopt;
    return text.toString();
}

bool isRenameOrCopy(QChar letter) {
    return letter == u'R' || letter == u'C';
}

} // namespace

QList<GitFileStatus> parseStatus(QByteArrayView output) {
    // Split as bytes: a path that is not UTF-8 keeps its own bytes beside its shown text.
    QList<QByteArrayView> entries;
    for (qsizetype start = 0; start <= output.size();) {
        qsizetype end = output.indexOf('\0', start);
        if (end < 0)
            end = output.size();
        entries.append(output.sliced(start, end - start));
        start = end + 1;
    }
    QList<GitFileStatus> result;
    for (qsizetype i = 0; i < entries.size(); ++i) {
        const QByteArrayView entry = entries[i];
        // An entry needs two letters, a space and at least one path byte; shorter pieces, the
        // empty tail among them, are skipped.
        if (entry.size() < 4)
            continue;
        const QChar x = QLatin1Char(entry[0]);
        const QChar y = QLatin1Char(entry[1]);
        GitFileStatus status;
        status.id = QUuid::createUuid();
        // Offset 3 skips "XY ", so " M src/a.c" keeps "src/a.c".
        status.pathBytes = entry.sliced(3).toByteArray();
        status.path = QString::fromUtf8(status.pathBytes);
        if (x == u'?' && y == u'?') {
            status.unstaged = GitFileChange::untracked;
        } else {
            status.staged = gitFileChange(x);
            status.unstaged = gitFileChange(y);
        }
        // A rename's source path is an entry of its own, consumed here so it is not read as a
        // status. A rename in the last entry keeps no originalPath.
        if ((isRenameOrCopy(x) || isRenameOrCopy(y)) && i + 1 < entries.size()) {
            status.originalPath = QString::fromUtf8(entries[i + 1]);
            ++i;
        }
        result.append(status);
    }
    return result;
}

// Here pathBytes are the UTF-8 of already decoded text, so a name that decoded to U+FFFD does not
// get git's original bytes back.
QList<GitFileStatus> parseStatus(QStringView text) {
    return parseStatus(QByteArrayView(text.toUtf8()));
}

QString currentUpstream(QStringView text) {
    for (QStringView line : nonEmptyLines(text)) {
        // The first line whose HEAD field is "*" wins; a "*" with an empty upstream still returns
        // empty.
        const QList<QStringView> p = parts(line, QChar(u'\0'));
        if (p.size() >= 2 && p[0] == u"*")
            return p[1].toString();
    }
    return {};
}

std::optional<AheadBehind> parseAheadBehind(QStringView text) {
    // For "3\t5" this gives behind 3 and ahead 5, because the left side of the range is the
    // upstream.
    const QStringView trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return AheadBehind{};
    QList<QStringView> pieces;
    for (QStringView piece : trimmed.tokenize(u'\t', Qt::SkipEmptyParts))
        pieces.append(piece);
    if (pieces.size() != 2)
        return std::nullopt;
    AheadBehind counts;
    counts.behind = decimalOrZero(pieces[0]);
    counts.ahead = decimalOrZero(pieces[1]);
    return counts;
}

QList<GitBranch> parseLocalBranches(QStringView text) {
    QList<GitBranch> result;
    for (QStringView line : nonEmptyLines(text)) {
        const QList<QStringView> p = parts(line, QChar(u'\0'));
        if (p.size() < 3)
            continue;
        GitBranch branch;
        branch.id = QUuid::createUuid();
        branch.name = p[0].toString();
        // The HEAD field is "*" only on the checked-out branch.
        branch.isCurrent = p[1] == u"*";
        branch.upstream = nonEmpty(p[2]);
        result.append(branch);
    }
    return result;
}

QList<GitBranch> parseRemoteBranches(QStringView text) {
    static constexpr QStringView prefix = u"refs/remotes/";
    QList<GitBranch> result;
    for (QStringView line : nonEmptyLines(text)) {
        // A line such as "refs/remotes/origin/HEAD" is a symbolic pointer, not a branch.
        if (line.endsWith(u"/HEAD"))
            continue;
        GitBranch branch;
        branch.id = QUuid::createUuid();
        // "refs/remotes/origin/main" becomes "origin/main"; a line without the prefix is kept
        // whole.
        branch.name = (line.startsWith(prefix) ? line.mid(prefix.size()) : line).toString();
        branch.isRemote = true;
        result.append(branch);
    }
    return result;
}

QList<GitRemote> parseRemotes(QStringView text) {
    QList<GitRemote> result;
    QStringList seen;
    for (QStringView line : nonEmptyLines(text)) {
        const QList<QStringView> p = parts(line, u'\t');
        if (p.size() != 2)
            continue;
        const QString name = p[0].toString();
        // Each remote usually has a fetch line and a push line; only the first is kept, so a
        // different push URL is not shown.
        if (seen.contains(name))
            continue;
        seen.append(name);
        QString url = p[1].toString();
        url.remove(QStringLiteral(" (fetch)"));
        url.remove(QStringLiteral(" (push)"));
        result.append(GitRemote{QUuid::createUuid(), name, urlWithoutPassword(url)});
    }
    return result;
}

QList<GitStash> parseStashes(QStringView text) {
    QList<GitStash> result;
    const QList<QStringView> lines = nonEmptyLines(text);
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QList<QStringView> p = parts(lines[i], QChar(0x1F));
        if (p.size() != 2)
            continue;
        // The id is the line's index, and a skipped line still uses up its index.
        result.append(GitStash{int(i), p[0].toString(), p[1].toString()});
    }
    return result;
}

QList<GitTag> parseTags(QStringView text) {
    QList<GitTag> result;
    for (QStringView line : nonEmptyLines(text)) {
        const QList<QStringView> p = parts(line, QChar(u'\0'));
        if (p.size() < 5)
            continue;
        GitTag tag;
        tag.id = QUuid::createUuid();
        tag.name = p[0].toString();
        // An annotated tag has the peeled object in p[2]; a lightweight tag leaves it empty and
        // falls back to p[3], its own object.
        tag.sha = nonEmpty(p[2]);
        if (!tag.sha)
            tag.sha = nonEmpty(p[3]);
        // Only tag objects are annotated, so a lightweight tag keeps no annotation even though
        // p[4] holds its commit's subject.
        if (p[1] == u"tag")
            tag.annotation = p[4].toString();
        result.append(tag);
    }
    return result;
}

QList<GitCommit> parseLog(QStringView text) {
    QList<GitCommit> result;
    for (QStringView line : nonEmptyLines(text)) {
        const QList<QStringView> p = parts(line, QChar(0x1F));
        // A subject that itself contains 0x1F gives more than four parts, and that commit is left
        // out.
        if (p.size() != 4)
            continue;
        result.append(GitCommit{p[0].toString(), p[1].toString(), p[2].toString(), p[3].toString()});
    }
    return result;
}

QString urlWithoutPassword(const QString& url) {
    return RemoteURL::shownAddress(url);
}

QString applyFailureMessage(const QByteArray& standardError, int exitCode) {
    const QString error = QString::fromUtf8(standardError);
    if (!error.isEmpty())
        return RemoteURL::shown(error);
    return QStringLiteral("git apply failed (exit %1)").arg(exitCode);
}

} // namespace GitOutput
