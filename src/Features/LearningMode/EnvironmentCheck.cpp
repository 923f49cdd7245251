#include "EnvironmentCheck.h"

#include <QSet>
#include <algorithm>

namespace EnvironmentCheck {

QHash<QString, bool> check(const QStringList& names, const QProcessEnvironment& environment) {
    // The environment is read once: asking it name by name converts and caches each name, which
    // for a link's tens of thousands of names costs more than the whole panel.
    QSet<QString> set;
    const QStringList keys = environment.keys();
    for (const QString& key : keys)
        if (!environment.value(key).isEmpty())
            set.insert(key);
    QHash<QString, bool> result;
    result.reserve(std::min<qsizetype>(names.size(), 1 << 16));
    for (const QString& name : names)
        result.insert(name, set.contains(name));
    return result;
}

} // namespace EnvironmentCheck
