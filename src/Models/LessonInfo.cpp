#include "LessonInfo.h"

#include <QFile>
#include <QStandardPaths>

#ifndef KELVO_LESSON_WEB_ADDRESS
#define KELVO_LESSON_WEB_ADDRESS "https://learn.kelvo.dev"
#endif

namespace {
LessonInfo::SchemeHandlerQuery& schemeQuery() {
    static LessonInfo::SchemeHandlerQuery query;
    return query;
}

bool fileNamesHandler(const QString& path, const QByteArray& mime) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return false;
    while (!f.atEnd()) {
        const QByteArray line = f.readLine().trimmed();
        if (!line.startsWith(mime + '='))
            continue;
        const QByteArray apps = line.mid(mime.size() + 1);
        for (const QByteArray& app : apps.split(';'))
            if (!app.trimmed().isEmpty())
                return true;
    }
    return false;
}
} // namespace

bool desktopHasSchemeHandler(const QString& scheme) {
    const QByteArray mime = "x-scheme-handler/" + scheme.toUtf8();
    QStringList files;
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::GenericConfigLocation))
        files << dir + "/mimeapps.list";
    for (const QString& dir : QStandardPaths::standardLocations(QStandardPaths::ApplicationsLocation))
        files << dir + "/mimeapps.list" << dir + "/defaults.list" << dir + "/mimeinfo.cache";
    for (const QString& file : files)
        if (fileNamesHandler(file, mime))
            return true;
    return false;
}

void LessonInfo::setSchemeHandlerQuery(SchemeHandlerQuery query) {
    schemeQuery() = std::move(query);
}

bool LessonInfo::hasHandler(const QString& scheme) {
    const auto& q = schemeQuery();
    return q ? q(scheme) : desktopHasSchemeHandler(scheme);
}

QString LessonInfo::webAddress() {
    return QStringLiteral(KELVO_LESSON_WEB_ADDRESS);
}

std::optional<QUrl> LessonInfo::lessonURL() const {
    const QString query = lang ? QStringLiteral("?lang=") + *lang : QString();
    const QString text = hasHandler(QStringLiteral("quenlow"))
                             ? QStringLiteral("quenlow://lesson/") + slug + query
                             : webAddress() + QStringLiteral("/lesson/") + slug + query;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
