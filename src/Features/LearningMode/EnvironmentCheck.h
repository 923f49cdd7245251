#pragma once

#include <QHash>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>

namespace EnvironmentCheck {

// For each name, whether `environment` sets it to a non-empty value (spaces count as a value).
// Only the answer is kept: values are never copied out.
QHash<QString, bool> check(const QStringList& names, const QProcessEnvironment& environment);

} // namespace EnvironmentCheck
