/*
 * Builds git argument lists with fixed options, so that paths, names and commits from outside
 * cannot turn into options or patterns.
 */
#include "GitArguments.h"

namespace GitArguments {

QStringList safeConfiguration() {
    // "-c" passes through to every git that this one starts (stash runs log, pull runs rebase).
    return {QStringLiteral("-c"), QStringLiteral("core.fsmonitor=false"), QStringLiteral("-c"),
            QStringLiteral("log.showSignature=false")};
}

QStringList diffOptions() {
    return {QStringLiteral("--no-color"), QStringLiteral("--no-ext-diff"), QStringLiteral("--no-textconv"),
            QStringLiteral("--src-prefix=a/"), QStringLiteral("--dst-prefix=b/")};
}

QStringList fileDiff(const QString& file, bool staged, const std::optional<QString>& source) {
    // `--literal-pathspecs` is a global git option, so it must come before "diff". Example: file
    // "b.txt", staged, source "a.txt" gives --literal-pathspecs, diff, the five diff options,
    // --cached, -C, --, b.txt, a.txt.
    QStringList args = {literalPathspecs, QStringLiteral("diff")};
    args += diffOptions();
    if (staged)
        args << QStringLiteral("--cached");
    // "-C" finds renames and copies alike, whatever the user's diff.renames says.
    if (source)
        args << QStringLiteral("-C");
    args << QStringLiteral("--") << file;
    if (source)
        args << *source;
    return args;
}

QStringList showCommit(const QString& sha) {
    QStringList args = {QStringLiteral("show")};
    args += diffOptions();
    // `--end-of-options` keeps the sha from being read as an option, and the trailing "--" makes
    // git read it as a revision, not a path.
    args << endOfOptions << sha << QStringLiteral("--");
    return args;
}

std::optional<QString> refuseOptionLike(const QString& value, const QString& what) {
    // Only a leading "-" is refused; an empty or blank value passes.
    if (!value.startsWith(u'-'))
        return std::nullopt;
    return QStringLiteral("Refused %1 \"%2\": it starts with \"-\", which git would read as an option.")
        .arg(what, value);
}

std::optional<QString> refuseRemoteURL(const QString& url) {
    // Whitespace alone counts as empty.
    if (url.trimmed().isEmpty())
        return QStringLiteral("The remote URL is empty.");
    if (url.startsWith(u'-'))
        return QStringLiteral("Refused remote URL: it starts with \"-\", which git would read as an option.");
    return std::nullopt;
}

} // namespace GitArguments
