/*
 * Decides whether any usable desktop application handles a MIME type by reading association lists
 * in a fixed order. hasApplication builds the list of candidate files from Locations, reads each
 * one with readListFile, takes the ids of one group at a time from listedApplications and checks
 * each id with isInstalled, whose answers are cached for the call. Removed associations are
 * gathered as files are passed and filter every file read after them, with mimeinfo.cache read
 * last.
 */
#include "MimeApps.h"

#include <QFile>
#include <QHash>
#include <QSet>
#include <QStandardPaths>

namespace MimeApps {

namespace {

// Association files are small; a larger one is not read (it would be no valid list anyway).
constexpr qint64 maxListFileSize = 4 * 1024 * 1024;

// A missing file reports size 0 and then fails to open, so it gives an empty array just as an
// oversized one does; the read stays capped in case the file grew after the size check.
QByteArray readListFile(const QString& path) {
    QFile file(path);
    if (file.size() > maxListFileSize || !file.open(QIODevice::ReadOnly))
        return {};
    return file.read(maxListFileSize);
}

// "vendor-app.desktop" may live at vendor/app.desktop below an applications folder.
QStringList desktopFileCandidates(const QString& id) {
    // Each dash in turn becomes a slash and stays one: "a-b-c.desktop" gives "a-b-c.desktop",
    // "a/b-c.desktop" and "a/b/c.desktop", tried in that order.
    QStringList candidates{id};
    QString path = id;
    for (qsizetype dash = path.indexOf(u'-'); dash > 0; dash = path.indexOf(u'-', dash + 1)) {
        path[dash] = u'/';
        candidates << path;
    }
    return candidates;
}

// The first desktop file of that id decides: it must exist and not be hidden (a user's copy
// with Hidden=true deletes the system's).
bool isInstalled(const QString& id, const QStringList& applicationDirs, QHash<QString, bool>& known) {
    // Both answers are cached, so an id named in several files is looked up on disk once per
    // hasApplication call.
    if (const auto it = known.constFind(id); it != known.constEnd())
        return *it;
    bool installed = false;
    // An id that does not end in .desktop, contains ".." or is absolute counts as not installed,
    // and that answer is cached too.
    if (id.endsWith(QLatin1String(".desktop")) && !id.contains(QLatin1String("..")) && !id.startsWith(u'/')) {
        bool found = false;
        for (const QString& dir : applicationDirs) {
            for (const QString& candidate : desktopFileCandidates(id)) {
                QFile file(dir + u'/' + candidate);
                if (!file.open(QIODevice::ReadOnly))
                    continue;
                found = true;
                // The key is matched case-insensitively and the value is split on ';', so
                // "Hidden=true" and "Hidden=true;" both hide the file, while any other value, or
                // none, leaves it installed.
                installed = listedApplications(file.read(maxListFileSize), "Desktop Entry", "Hidden") !=
                            QStringList{QStringLiteral("true")};
                break;
            }
            if (found)
                break;
        }
    }
    known.insert(id, installed);
    return installed;
}

} // namespace

QStringList listedApplications(const QByteArray& fileContent, const QByteArray& group,
                               const QString& mimeType) {
    const QByteArray key = mimeType.toLower().toUtf8();
    bool inGroup = false;
    for (QByteArray line : fileContent.split('\n')) {
        line = line.trimmed();
        if (line.startsWith('[')) {
            // Group headers are compared exactly, case included.
            inGroup = line == '[' + group + ']';
            continue;
        }
        if (!inGroup || line.startsWith('#'))
            continue;
        const qsizetype equals = line.indexOf('=');
        if (equals <= 0 || line.left(equals).trimmed().toLower() != key)
            continue;
        QStringList apps;
        for (const QByteArray& app : line.mid(equals + 1).split(';'))
            if (!app.trimmed().isEmpty())
                apps << QString::fromUtf8(app.trimmed());
        // This holds even when every entry was empty: "text/plain=;" gives an empty list and later
        // lines of that key are not read.
        return apps; // the first line of a key counts
    }
    return {};
}

Locations Locations::current() {
    Locations locations;
    locations.configDirs = QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation);
    locations.applicationDirs = QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation);
    for (const QString& desktop : qEnvironmentVariable("XDG_CURRENT_DESKTOP").split(u':', Qt::SkipEmptyParts))
        locations.desktops << desktop.toLower();
    return locations;
}

bool hasApplication(const QString& mimeType, const Locations& locations) {
    struct ListFile {
        QString path;
        bool defaultsOnly; // defaults.list: one group of defaults
    };
    QList<ListFile> files;
    // Per config folder, the desktop-specific lists come in XDG_CURRENT_DESKTOP order before
    // mimeapps.list; the applications folders follow, each also with defaults.list.
    for (const QString& dir : locations.configDirs) {
        for (const QString& desktop : locations.desktops)
            files.append({dir + u'/' + desktop + QLatin1String("-mimeapps.list"), false});
        files.append({dir + QLatin1String("/mimeapps.list"), false});
    }
    for (const QString& dir : locations.applicationDirs) {
        for (const QString& desktop : locations.desktops)
            files.append({dir + u'/' + desktop + QLatin1String("-mimeapps.list"), false});
        files.append({dir + QLatin1String("/mimeapps.list"), false});
        files.append({dir + QLatin1String("/defaults.list"), true});
    }

    QHash<QString, bool> installed;
    QSet<QString> removed;
    const auto anyUsable = [&](const QStringList& apps) {
        for (const QString& app : apps)
            if (!removed.contains(app) && isInstalled(app, locations.applicationDirs, installed))
                return true;
        return false;
    };
    for (const ListFile& file : files) {
        const QByteArray content = readListFile(file.path);
        if (content.isEmpty())
            continue;
        if (anyUsable(listedApplications(content, "Default Applications", mimeType)))
            return true;
        // defaults.list is read only for defaults, so its Added and Removed groups are skipped.
        if (file.defaultsOnly)
            continue;
        if (anyUsable(listedApplications(content, "Added Associations", mimeType)))
            return true;
        // Removals are recorded after this file's own defaults and additions were checked, so they
        // filter only files read later, mimeinfo.cache included.
        for (const QString& app : listedApplications(content, "Removed Associations", mimeType))
            removed.insert(app);
    }
    for (const QString& dir : locations.applicationDirs)
        if (anyUsable(listedApplications(readListFile(dir + QLatin1String("/mimeinfo.cache")), "MIME Cache",
                                         mimeType)))
            return true;
    return false;
}

} // namespace MimeApps
