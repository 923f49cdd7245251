#include "EnvironmentCheck.h"

namespace EnvironmentCheck {

QHash<QString, bool> check(const QStringList& names, const QProcessEnvironment& environment) {
    QHash<QString, bool> result;
    for (const QString& name : names)
        result.insert(name, !environment.value(name).isEmpty());
    return result;
}

} // namespace EnvironmentCheck
