#include "Features/AutoUpdate/AutoUpdateService.h"
#include "Features/AutoUpdate/UpdateFeed.h"
#include "FeedServer.h"
#include "links/LinksTestSupport.h"

#include <QCoreApplication>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

using linkstest::spinBriefly;
using linkstest::spinUntil;

namespace {

struct RecordedDialogs : UpdateDialogs {
    QStringList shown;
    QUrl page;
    void showUpToDate(const QString& current) override { shown << "upToDate " + current; }
    void showUpdateAvailable(const QString& newVersion, const QString& current,
                             const QUrl& downloadPage) override {
        shown << "available " + newVersion + " over " + current;
        page = downloadPage;
    }
    void showCheckFailed(const QString& reason) override { shown << "failed " + reason; }
};

// Runs one user-started check against `server` and returns what the user was shown.
QStringList checkAgainst(FeedServer& server, RecordedDialogs& dialogs, const QString& running = "1.0.0") {
    AutoUpdateService service({server.url(), running, true}, dialogs);
    if (!spinUntil([&] { return service.canCheckForUpdates(); }))
        return {"never ready"};
    service.checkForUpdates();
    spinUntil([&] { return !dialogs.shown.isEmpty(); });
    // A check in progress is over once the user has been told.
    spinUntil([&] { return service.canCheckForUpdates(); });
    return dialogs.shown;
}

} // namespace

TEST(UpdateFeed, readsTheFeed) {
    EXPECT_EQ(UpdateFeed::parse(R"({"version":"1.2.0","url":"https://kelvo.dev/dl","notes":"x"})"),
              (UpdateFeedEntry{"1.2.0", QUrl("https://kelvo.dev/dl")}));
    struct Case {
        const char* name;
        QByteArray json;
    };
    const Case rejected[] = {
        {"notJson", "version=1.2"},
        {"array", R"(["1.2.0"])"},
        {"noVersion", R"({"url":"https://kelvo.dev"})"},
        {"numberVersion", R"({"version":1.2,"url":"https://kelvo.dev"})"},
        {"letterVersion", R"({"version":"1.2b","url":"https://kelvo.dev"})"},
        {"vPrefix", R"({"version":"v1.2","url":"https://kelvo.dev"})"},
        {"emptyPart", R"({"version":"1..2","url":"https://kelvo.dev"})"},
        {"fiveParts", R"({"version":"1.2.3.4.5","url":"https://kelvo.dev"})"},
        {"hugePart", R"({"version":"1.2345678901","url":"https://kelvo.dev"})"},
        {"noUrl", R"({"version":"1.2"})"},
        {"httpUrl", R"({"version":"1.2","url":"http://kelvo.dev"})"},
        {"fileUrl", R"({"version":"1.2","url":"file:///etc/passwd"})"},
        {"scriptUrl", R"j({"version":"1.2","url":"javascript:alert(1)"})j"},
        {"relativeUrl", R"({"version":"1.2","url":"/download"})"},
        {"tooLarge",
         R"({"version":"1.2","url":"https://kelvo.dev","pad":")" + QByteArray(70000, 'x') + "\"}"},
    };
    for (const Case& c : rejected) {
        QString error;
        EXPECT_FALSE(UpdateFeed::parse(c.json, &error)) << c.name;
        EXPECT_FALSE(error.isEmpty()) << c.name;
    }
}

TEST(UpdateFeed, comparesVersionsByNumber) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.0.0", "1.0", 0},  {"1.10", "1.9", 1}, {"2", "1.99.99", 1},     {"1.0.1", "1.0", 1},
        {"0.9", "1.0.0", -1}, {"01.2", "1.2", 0}, {"1.2.3.4", "1.2.3", 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UpdateFeed::compareVersions(QString(c.a), QString(c.b)), c.order) << c.a << " vs " << c.b;
}

TEST(UpdateFeed, onlyHttpsFeedsOutsideTests) {
    EXPECT_TRUE(UpdateFeed::isAcceptableFeedUrl(QUrl("https://kelvo.dev/feed.json")));
    EXPECT_FALSE(UpdateFeed::isAcceptableFeedUrl(QUrl("http://kelvo.dev/feed.json")));
    EXPECT_FALSE(UpdateFeed::isAcceptableFeedUrl(QUrl("http://127.0.0.1:8080/feed.json")));
    EXPECT_TRUE(UpdateFeed::isAcceptableFeedUrl(QUrl("http://127.0.0.1:8080/feed.json"), true));
    EXPECT_FALSE(UpdateFeed::isAcceptableFeedUrl(QUrl("http://localhost:8080/feed.json"), true));
    EXPECT_FALSE(UpdateFeed::isAcceptableFeedUrl(QUrl("ftp://kelvo.dev/feed.json"), true));
    EXPECT_FALSE(UpdateFeed::isAcceptableFeedUrl(QUrl("file:///feed.json"), true));
    EXPECT_FALSE(UpdateFeed::isAcceptableFeedUrl(QUrl("https://user:secret@kelvo.dev/feed.json")));
    EXPECT_FALSE(UpdateFeed::isAcceptableFeedUrl(QUrl()));
}

TEST(AutoUpdateService, withoutAFeedNoCheckCanStart) {
    RecordedDialogs dialogs;
    for (const QUrl& feed : {QUrl(), QUrl("http://kelvo.dev/feed.json")}) {
        AutoUpdateService service({feed, "1.0.0", false}, dialogs);
        spinBriefly();
        EXPECT_FALSE(service.canCheckForUpdates()) << feed.toString().toStdString();
        service.checkForUpdates();
        spinBriefly();
    }
    EXPECT_TRUE(dialogs.shown.isEmpty());
    // The build used by the tests configures no feed.
    EXPECT_TRUE(AutoUpdateService::buildFeedUrl().isEmpty());
}

TEST(AutoUpdateService, canCheckIsFalseAtCreationThenFollowsTheUpdater) {
    FeedServer server;
    server.body = R"({"version":"1.0.0","url":"https://kelvo.dev/dl"})";
    RecordedDialogs dialogs;
    AutoUpdateService service({server.url(), "1.0.0", true}, dialogs);
    QSignalSpy spy(&service, &AutoUpdateService::canCheckForUpdatesChanged);
    EXPECT_FALSE(service.canCheckForUpdates());
    ASSERT_TRUE(spinUntil([&] { return service.canCheckForUpdates(); }));
    EXPECT_EQ(spy.count(), 1);

    service.checkForUpdates();
    ASSERT_TRUE(spinUntil([&] { return !service.canCheckForUpdates(); })) << "no second check while one runs";
    service.checkForUpdates(); // ignored
    ASSERT_TRUE(spinUntil([&] { return service.canCheckForUpdates(); }));
    EXPECT_EQ(dialogs.shown, QStringList{"upToDate 1.0.0"});
    EXPECT_EQ(server.requestLines.size(), 1);
}

TEST(AutoUpdateService, tellsWhichVersionIsAvailableAndDownloadsNothing) {
    FeedServer server;
    server.body = R"({"version":"1.10.0","url":"https://kelvo.dev/download"})";
    RecordedDialogs dialogs;
    EXPECT_EQ(checkAgainst(server, dialogs, "1.9.3"), QStringList{"available 1.10.0 over 1.9.3"});
    EXPECT_EQ(dialogs.page, QUrl("https://kelvo.dev/download"));
    EXPECT_EQ(server.requestLines, QList<QByteArray>{"GET /feed.json HTTP/1.1"});
}

TEST(AutoUpdateService, sameOrOlderVersionIsUpToDate) {
    FeedServer server;
    RecordedDialogs same;
    server.body = R"({"version":"1.0","url":"https://kelvo.dev/dl"})";
    EXPECT_EQ(checkAgainst(server, same, "1.0.0"), QStringList{"upToDate 1.0.0"});
    RecordedDialogs older;
    server.body = R"({"version":"0.9.9","url":"https://kelvo.dev/dl"})";
    EXPECT_EQ(checkAgainst(server, older, "1.0.0"), QStringList{"upToDate 1.0.0"});
}

TEST(AutoUpdateService, badFeedsAndServerErrorsAreReported) {
    struct Case {
        const char* name;
        int status;
        QByteArray body;
        QString shown;
    };
    const Case cases[] = {
        {"notJson", 200, "<html>hi</html>", "failed The update feed is not a JSON object."},
        {"httpPage", 200, R"({"version":"2.0","url":"http://kelvo.dev"})",
         "failed The update feed names no HTTPS download page."},
        {"notFound", 404, "", ""},
        {"tooLarge", 200, QByteArray(200000, ' '), "failed The update feed is too large."},
    };
    for (const Case& c : cases) {
        FeedServer server;
        server.status = c.status;
        server.body = c.body;
        RecordedDialogs dialogs;
        const QStringList shown = checkAgainst(server, dialogs);
        ASSERT_EQ(shown.size(), 1) << c.name;
        EXPECT_TRUE(shown[0].startsWith("failed ")) << c.name;
        if (!c.shown.isEmpty())
            EXPECT_EQ(shown[0], c.shown) << c.name;
    }

    // Nobody listens any more.
    RecordedDialogs dialogs;
    QUrl gone;
    {
        FeedServer server;
        gone = server.url();
    }
    AutoUpdateService service({gone, "1.0.0", true}, dialogs);
    ASSERT_TRUE(spinUntil([&] { return service.canCheckForUpdates(); }));
    service.checkForUpdates();
    ASSERT_TRUE(spinUntil([&] { return !dialogs.shown.isEmpty(); }));
    EXPECT_TRUE(dialogs.shown[0].startsWith("failed "));
}
