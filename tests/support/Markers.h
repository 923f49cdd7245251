#pragma once

#include <QString>
#include <QStringList>

namespace kelvotest {

// A program a hostile repository names: a script in the folder `markers` that leaves a file
// called `name` there when it runs, then runs `rest`.
QString markerScript(const QString& markers, const QString& name, const QString& rest = "cat");

// The markers left in `markers` (not the scripts, nor configuration kept there), each removed so
// that the next step starts with none.
QStringList takeMarkers(const QString& markers);

} // namespace kelvotest
