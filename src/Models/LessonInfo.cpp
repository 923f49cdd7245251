#include "LessonInfo.h"

#include "Services/MimeApps.h"

#ifndef KELVO_LESSON_WEB_ADDRESS
#define KELVO_LESSON_WEB_ADDRESS "https://learn.kelvo.dev"
#endif

namespace {
LessonInfo::SchemeHandlerQuery& schemeQuery() {
    static LessonInfo::SchemeHandlerQuery query;
    return query;
}

} // namespace

bool desktopHasSchemeHandler(const QString& scheme) {
    return MimeApps::hasApplication(QStringLiteral("x-scheme-handler/") + scheme,
                                    MimeApps::Locations::current());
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
    // The slug is one path segment and the language one query value, whatever the link put in
    // them: "/", "?", "#", "@" or "%" can move the address neither to another page nor to
    // another host. A slug of dots alone would climb out of /lesson/.
    if (slug.isEmpty() || slug.count(u'.') == slug.size())
        return std::nullopt;
    const QString segment = QString::fromLatin1(QUrl::toPercentEncoding(slug));
    const QString query =
        lang ? QStringLiteral("?lang=") + QString::fromLatin1(QUrl::toPercentEncoding(*lang)) : QString();
    const QString text = hasHandler(QStringLiteral("quenlow"))
                             ? QStringLiteral("quenlow://lesson/") + segment + query
                             : webAddress() + QStringLiteral("/lesson/") + segment + query;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid())
        return std::nullopt;
    return url;
}
