/*
 * Splits configuration keys, asks git to list a configuration given as bytes, and parses a
 * successful listing into entries.
 */
#include "ConfigurationText.h"

#include "Features/SourceControl/GitProcess.h"

#include <QDir>

namespace RepositoryPrograms {

// "includeIf.gitdir:~/a.b.path" splits into "includeIf", "gitdir:~/a.b" and "path", because a
// subsection may itself hold dots. A key with one dot has no subsection.
SplitKey splitRepoProgramKey(const QString& key) {
    const qsizetype first = key.indexOf(u'.');
    const qsizetype last = key.lastIndexOf(u'.');
    if (first < 0)
        return {key, {}, {}};
    if (first == last)
        return {key.left(first), {}, key.mid(last + 1)};
    return {key.left(first), key.mid(first + 1, last - first - 1), key.mid(last + 1)};
}

// Runs git for reading a configuration given on its standard input; it runs from the root
// folder, so it finds no repository and reads no file of its own.
Assessment::Answer listConfiguration(const QByteArray& bytes) {
    const GitProcessResult listed = GitProcess::run(
        {QStringLiteral("config"), QStringLiteral("--no-includes"), QStringLiteral("--file"),
         QStringLiteral("-"), QStringLiteral("--list"), QStringLiteral("-z")},
        QDir::rootPath(), bytes, {{QStringLiteral("GIT_CEILING_DIRECTORIES"), QStringLiteral("/")}});
    // On failure the output holds git's failure message, which configFromBytes cuts to its first
    // line.
    return {bytes, listed.succeeded() ? listed.standardOutput : listed.failureMessage().toUtf8(),
            listed.succeeded()};
}

QList<ConfigEntry> entriesOf(const QByteArray& output) {
    QList<ConfigEntry> entries;
    for (const QByteArray& record : output.split('\0')) {
        if (record.isEmpty())
            continue;
        ConfigEntry entry;
        entry.scope = QStringLiteral("local");
        // A record with no newline is a key given with no value, which is kept apart from an empty
        // value.
        const qsizetype lineBreak = record.indexOf('\n');
        entry.key = QString::fromUtf8(lineBreak < 0 ? record : record.left(lineBreak));
        if (lineBreak >= 0)
            entry.value = QString::fromUtf8(record.mid(lineBreak + 1));
        entries.append(entry);
    }
    return entries;
}

} // namespace RepositoryPrograms
