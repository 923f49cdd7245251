/*
 * Reads the info/alternates list of an objects folder and notes each object store it names that
 * does not resolve or lies outside `home`. A missing list is passed over silently, and an
 * unreadable list is noted once.
 */
#include "Examiner.h"

namespace RepositoryPrograms {

void Examiner::checkAlternates(const QString& objects, const QString& where, const QString& home) {
    const QString file = objects + QStringLiteral("/info/alternates");
    if (typeOf(file) == EntryType::none)
        return;
    QString problem;
    const std::optional<QByteArray> bytes = readRegularFile(file, largestConfigFile, &problem);
    if (!bytes) {
        note(where + QStringLiteral("%1 %2").arg(shownPath(file), problem));
        return;
    }
    // Each line that is not blank and does not start with '#' names one store. A relative store is
    // resolved from `objects`, and a store that does not resolve is quoted as it was written.
    for (const QByteArray& raw : bytes->split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.isEmpty() || line.startsWith(u'#'))
            continue;
        const std::optional<QString> store = physicalFrom(objects, line);
        if (!store || !inside(*store, home))
            note(where +
                 QStringLiteral("objects borrowed from elsewhere: %1").arg(quoted(store.value_or(line))));
    }
}

} // namespace RepositoryPrograms
