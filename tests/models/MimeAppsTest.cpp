/*
 * Tests how MimeApps decides whether the desktop has an application for a URL scheme, and how
 * LessonInfo picks its lesson address from that answer. A fixture lays out user and system layers
 * of association lists and desktop entries inside a temporary folder. Each row writes only the
 * files it needs, then asks hasApplication about the lesson scheme. The later tests write into the
 * standard writable locations instead, or fix the handler query, and check the address LessonInfo
 * builds.
 */
#include "Services/MimeApps.h"
#include "Models/LessonInfo.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// A user and a system layer of association files and desktop files, as on a real desktop.
struct MimeAppsFixture {
    // Each fixture gets a fresh folder under the test home that is removed when the fixture goes
    // out of scope, so rows never see each other's files.
    QTemporaryDir dir{kelvotest::testHome() + "/mimeapps-XXXXXX"};
    // Config folders come first, then application folders, each with the user layer before the
    // system one, then the desktop names. The desktop name is what lets a list prefixed with it
    // take part, as in the row where the user removed a declared handler.
    MimeApps::Locations locations{{dir.path() + "/user-config", dir.path() + "/system-config"},
                                  {dir.path() + "/user-apps", dir.path() + "/system-apps"},
                                  {"gnome"}};

    // Missing parent folders are created first. ASSERT_TRUE inside a void helper ends only this
    // helper, not the calling test.
    void write(const QString& relative, const QByteArray& content) {
        const QString path = dir.path() + "/" + relative;
        QDir().mkpath(QFileInfo(path).absolutePath());
        ASSERT_TRUE(kelvotest::writeFile(path, content));
    }
    void installApp(const QString& relative, const QByteArray& extra = {}) {
        // A minimal application entry whose Exec line takes a URL; extra lines such as Hidden=true
        // are appended after it.
        write(relative, "[Desktop Entry]\nType=Application\nExec=lessons %u\n" + extra);
    }
    // Every row asks about the same type: x-scheme-handler/ followed by the lesson scheme.
    bool has() const { return MimeApps::hasApplication("x-scheme-handler/quenlow", locations); }
};

} // namespace

// Default and Added associations make a handler count only when its desktop file is installed and
// not hidden, and Removed Associations takes it away. The user layer overrides the system layer in
// both directions. The capitalised Removed line shows that type names match ignoring case, while a
// line for another type or in an unknown group counts for nothing.
TEST(MimeApps, schemeHandlerFollowsTheAssociationGroupsAndTheirPrecedence) {
    const struct {
        const char* name;
        std::function<void(MimeAppsFixture&)> setUp;
        bool expected;
    } cases[] = {
        {"default of the user, installed",
         [](MimeAppsFixture& f) {
             f.installApp("system-apps/quenlow.desktop");
             f.write("user-config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/quenlow=quenlow.desktop;\n");
         },
         true},
        {"only removed", // the line names the scheme, but in the group that takes it away
         [](MimeAppsFixture& f) {
             f.installApp("system-apps/quenlow.desktop");
             f.write("user-config/mimeapps.list",
                     "[Removed Associations]\nx-scheme-handler/quenlow=quenlow.desktop;\n");
         },
         false},
        {"default whose application is not installed",
         [](MimeAppsFixture& f) {
             f.write("user-config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/quenlow=gone.desktop\n");
         },
         false},
        {"declared by an installed application",
         [](MimeAppsFixture& f) {
             // A desktop file in a subfolder is known by its relative path with '/' turned into
             // '-', so vendor/lessons.desktop is the id vendor-lessons.desktop.
             f.installApp("system-apps/vendor/lessons.desktop");
             f.write("system-apps/mimeinfo.cache",
                     "[MIME Cache]\nx-scheme-handler/quenlow=vendor-lessons.desktop;\n");
         },
         true},
        {"declared, but the user removed it",
         [](MimeAppsFixture& f) {
             f.installApp("system-apps/lessons.desktop");
             f.write("system-apps/mimeinfo.cache",
                     "[MIME Cache]\nx-scheme-handler/quenlow=lessons.desktop;\n");
             f.write("user-config/gnome-mimeapps.list",
                     "[Removed Associations]\nx-scheme-handler/quenlow=lessons.desktop;\n");
         },
         false},
        {"added by the system, removed by the user",
         [](MimeAppsFixture& f) {
             f.installApp("system-apps/lessons.desktop");
             f.write("system-config/mimeapps.list",
                     "[Added Associations]\nx-scheme-handler/quenlow=lessons.desktop;\n");
             f.write("user-config/mimeapps.list",
                     "[Removed Associations]\nX-Scheme-Handler/Quenlow=lessons.desktop\n");
         },
         false},
        {"removed by the system, added by the user",
         [](MimeAppsFixture& f) {
             f.installApp("user-apps/lessons.desktop");
             f.write("user-config/mimeapps.list",
                     "[Added Associations]\nx-scheme-handler/quenlow=lessons.desktop;\n");
             f.write("system-config/mimeapps.list",
                     "[Removed Associations]\nx-scheme-handler/quenlow=lessons.desktop;\n");
         },
         true},
        {"installed, but hidden by the user's copy",
         [](MimeAppsFixture& f) {
             f.installApp("system-apps/lessons.desktop");
             // The user's copy of the same id shadows the system one, and Hidden=true makes it
             // count as not installed, so the system default points at nothing.
             f.installApp("user-apps/lessons.desktop", "Hidden=true\n");
             f.write("system-apps/defaults.list",
                     "[Default Applications]\nx-scheme-handler/quenlow=lessons.desktop\n");
         },
         false},
        {"another type's line, and the scheme in an unknown group",
         [](MimeAppsFixture& f) {
             f.installApp("system-apps/lessons.desktop");
             f.write("user-config/mimeapps.list",
                     "[Default Applications]\nx-scheme-handler/quenlowx=lessons.desktop\n"
                     "[Other]\nx-scheme-handler/quenlow=lessons.desktop\n");
         },
         false},
    };
    // A fresh fixture for each row; SCOPED_TRACE adds the row name to any failure from has().
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MimeAppsFixture f;
        c.setUp(f);
        EXPECT_EQ(f.has(), c.expected);
    }
}

// The desktop's own files decide which address "Open lesson" gets.
TEST(MimeApps, lessonLinkUsesTheDesktopsHandler) {
    // These writable locations are what desktopHasSchemeHandler reads, as the answer changing
    // after each rewrite below shows.
    const QString config = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString apps = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    QDir().mkpath(config);
    QDir().mkpath(apps);
    ASSERT_TRUE(kelvotest::writeFile(config + "/mimeapps.list",
                                     "[Removed Associations]\nx-scheme-handler/quenlow=lessons.desktop;\n"));
    ASSERT_TRUE(
        kelvotest::writeFile(apps + "/lessons.desktop", "[Desktop Entry]\nType=Application\nExec=x %u\n"));
    const LessonInfo info{"intro", std::nullopt, 1, 1, {}, std::nullopt};
    // With only a Removed line there is no handler, so lessonURL falls back to the web address's
    // scheme.
    EXPECT_FALSE(desktopHasSchemeHandler("quenlow"));
    EXPECT_EQ(info.lessonURL()->scheme(), QUrl(LessonInfo::webAddress()).scheme());

    ASSERT_TRUE(kelvotest::writeFile(config + "/mimeapps.list",
                                     "[Default Applications]\nx-scheme-handler/quenlow=lessons.desktop;\n"));
    // Rewriting the same list with a Default line is enough for the answer to change; no other
    // step is needed.
    EXPECT_TRUE(desktopHasSchemeHandler("quenlow"));
    EXPECT_EQ(info.lessonURL()->toString(), "quenlow://lesson/intro");
    // Removed by hand because these files sit in the standard locations rather than a temporary
    // folder.
    QFile::remove(config + "/mimeapps.list");
    QFile::remove(apps + "/lessons.desktop");
}

// A slug or language from a link stays one path segment and one query value.
TEST(LessonInfo, lessonUrlKeepsTheLinksTextsInTheirPlace) {
    // The query always answers no, so every address here is built on the web address.
    LessonInfo::setSchemeHandlerQuery([](const QString&) { return false; });
    const QUrl base(LessonInfo::webAddress());
    // The slug is escaped into one path segment. A '/' inside it is encoded, '?', '#' and a
    // literal "%2F" stay as path text, and '&' and '=' in the lang stay inside the single lang
    // value. A slug of "." or ".." yields no address at all.
    const struct {
        QString slug;
        std::optional<QString> lang;
        QString path; // decoded; empty when there is no address
        QString query;
    } cases[] = {
        {"intro", "ko", "/lesson/intro", "lang=ko"},
        {"../../admin", std::nullopt, "/lesson/../../admin", ""},
        {"@evil.example/x?y#z", "en&next=//evil", "/lesson/@evil.example/x?y#z",
         "lang=en%26next%3D%2F%2Fevil"},
        {"a%2Fb c", std::nullopt, "/lesson/a%2Fb c", ""},
        {"..", std::nullopt, "", ""},
        {".", "ko", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.slug.toStdString());
        const LessonInfo info{c.slug, std::nullopt, 1, 1, {}, c.lang};
        const std::optional<QUrl> url = info.lessonURL();
        if (c.path.isEmpty()) {
            EXPECT_FALSE(url);
            continue;
        }
        ASSERT_TRUE(url);
        EXPECT_EQ(url->scheme(), base.scheme());
        EXPECT_EQ(url->host(), base.host());
        EXPECT_EQ(url->path(QUrl::FullyDecoded), c.path);
        // Exactly two encoded slashes, one before lesson and one before the slug, prove the slug
        // added no path separator.
        EXPECT_EQ(url->path(QUrl::FullyEncoded).count(u'/'), 2) << url->toString().toStdString();
        EXPECT_EQ(url->query(QUrl::FullyEncoded), c.query);
        EXPECT_FALSE(url->hasFragment());
    }
    // Clears the global query so later tests start from the default.
    LessonInfo::setSchemeHandlerQuery({});
}
