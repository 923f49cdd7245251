/*
 * Looks at the instruction lists of a rebase, cherry-pick or revert in progress. Each list that
 * exists is read as a regular file, and a list that cannot be read is noted with the reason. Each
 * line whose first word is "exec" or "x" is noted.
 */
#include "Examiner.h"

#include <QRegularExpression>

namespace RepositoryPrograms {

void Examiner::checkInstructionLists(const QString& gitDir, const QString& where) {
    // The lists a rebase, cherry-pick or revert goes on with: Continue runs what they say.
    for (const char* list :
         {"rebase-merge/git-rebase-todo", "rebase-apply/git-rebase-todo", "sequencer/todo"}) {
        const QString path = gitDir + u'/' + QString::fromLatin1(list);
        // An absent list is normal and needs no note; any other kind of entry is left to
        // readRegularFile to refuse.
        if (typeOf(path) == EntryType::none)
            continue;
        QString problem;
        const std::optional<QByteArray> bytes = readRegularFile(path, largestConfigFile, &problem);
        if (!bytes) {
            note(where + QStringLiteral("instruction list %1 %2").arg(shownPath(path), problem));
            continue;
        }
        for (const QByteArray& raw : bytes->split('\n')) {
            const QString line = QString::fromUtf8(raw).trimmed();
            // The line is trimmed first, so leading spaces cannot hide the command; for "x make
            // test" the first word is "x".
            const QString command = line.section(QRegularExpression(QStringLiteral("\\s")), 0, 0);
            if (command == u"exec" || command == u"x")
                note(where + QStringLiteral("instruction %1 in %2").arg(quoted(line), shownPath(path)));
        }
    }
}

} // namespace RepositoryPrograms
