#pragma once

#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// The lesson a snippet came from, built by the snippet-link handler.
struct LessonInfo {
    QString slug; // never empty
    std::optional<QString> title;
    int regionStart = 0;
    int regionEnd = 0;
    // Names of environment variables the snippet needs ("requires" in links; a C++ keyword).
    QStringList requiredEnv;
    std::optional<QString> lang;

    friend bool operator==(const LessonInfo&, const LessonInfo&) = default;

    // The lesson page: the lesson application's own link when one handles its
    // scheme, else the lesson service's web page. None when the text is not a URL.
    std::optional<QUrl> lessonURL() const;

    // Whether an application on this desktop opens links of `scheme`. Replaceable for tests.
    using SchemeHandlerQuery = std::function<bool(const QString& scheme)>;
    static void setSchemeHandlerQuery(SchemeHandlerQuery query); // empty restores the default
    static bool hasHandler(const QString& scheme);

    static QString webAddress(); // the build's lesson service address, without a trailing slash
};

// Reads the freedesktop MIME association files (mimeapps.list, defaults.list,
// mimeinfo.cache) to tell whether `x-scheme-handler/<scheme>` has an application.
bool desktopHasSchemeHandler(const QString& scheme);
