/*
 * Makes shell scripts that record each run by touching a marker file named after the script, and
 * collects then clears the markers those runs leave behind.
 */
#include "Markers.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QFile>

namespace kelvotest {

QString markerScript(const QString& markers, const QString& name, const QString& rest) {
    QDir().mkpath(markers);
    const QString path = markers + "/" + name + ".sh";
    writeFile(path, ("#!/bin/sh\ntouch '" + markers + "/" + name + "'\n" + rest + "\n").toUtf8());
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    return path;
}

QStringList takeMarkers(const QString& markers) {
    QStringList fired;
    // Scripts and .cfg files stay; every other file is a marker, removed once it is returned so
    // that each call reports only runs made since the last one.
    for (const QString& name : QDir(markers).entryList(QDir::Files)) {
        if (name.endsWith(".sh") || name.endsWith(".cfg"))
            continue;
        fired << name;
        QFile::remove(markers + "/" + name);
    }
    return fired;
}

} // namespace kelvotest
