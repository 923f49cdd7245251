#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringView>
#include <QUrl>
#include <optional>

// The update feed is one small JSON object served over HTTPS:
//   {"version": "1.2.0", "url": "https://example.org/kelvoedit/download"}
// `version` is a dotted decimal version, `url` the HTTPS page where the user can get it.
// Other members are ignored. Nothing is ever downloaded from `url`: it is only shown.
struct UpdateFeedEntry {
    QString version;
    QUrl url;

    friend bool operator==(const UpdateFeedEntry&, const UpdateFeedEntry&) = default;
};

namespace UpdateFeed {

// The most a feed may weigh; anything larger is not read.
inline constexpr qint64 maximumSize = 64 * 1024;

// Reads a feed; nothing (and *error says why) when it is not a feed.
std::optional<UpdateFeedEntry> parse(const QByteArray& json, QString* error = nullptr);

// "1", "1.2", "1.2.3", "1.2.3.4": up to four parts of at most nine ASCII digits each.
std::optional<QList<int>> parseVersion(QStringView version);

// Negative, zero or positive as `a` is older than, the same as or newer than `b`; missing
// parts count as 0 ("1.0" equals "1.0.0"). Both must be valid versions.
int compareVersions(QStringView a, QStringView b);

// Whether a feed may be fetched from `url`: HTTPS with a host, or, for tests only, plain HTTP
// to 127.0.0.1.
bool isAcceptableFeedUrl(const QUrl& url, bool allowLoopbackHttp = false);

} // namespace UpdateFeed
