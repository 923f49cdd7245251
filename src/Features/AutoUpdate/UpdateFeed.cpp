/*
 * Validates and reads the update feed, a small JSON object naming a dotted version and an HTTPS
 * download page, with helpers that parse and compare version strings.
 */
#include "UpdateFeed.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace UpdateFeed {

namespace {
void setError(QString* error, const QString& text) {
    if (error)
        *error = text;
}
} // namespace

// Accepts one to four dot-separated parts of 1 to 9 ASCII digits, so each part fits in an int.
// "1.2.3" gives [1, 2, 3] and "01" reads as 1, while "", "1..2" and "1.2a" give none.
std::optional<QList<int>> parseVersion(QStringView version) {
    const QList<QStringView> parts = version.split(u'.');
    if (parts.size() > 4)
        return std::nullopt;
    QList<int> numbers;
    for (QStringView part : parts) {
        if (part.isEmpty() || part.size() > 9)
            return std::nullopt;
        int value = 0;
        for (QChar c : part) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
            value = value * 10 + (c.unicode() - '0');
        }
        numbers.append(value);
    }
    return numbers;
}

// Missing parts count as zero, so "1.2" equals "1.2.0" and "1.10" is newer than "1.9". An
// unparsable string reads as all zeros, equal to "0".
int compareVersions(QStringView a, QStringView b) {
    const QList<int> left = parseVersion(a).value_or(QList<int>());
    const QList<int> right = parseVersion(b).value_or(QList<int>());
    for (qsizetype i = 0; i < std::max(left.size(), right.size()); ++i) {
        const int l = i < left.size() ? left[i] : 0;
        const int r = i < right.size() ? right[i] : 0;
        if (l != r)
            return l < r ? -1 : 1;
    }
    return 0;
}

bool isAcceptableFeedUrl(const QUrl& url, bool allowLoopbackHttp) {
    if (!url.isValid() || url.isRelative() || url.host().isEmpty() || !url.userInfo().isEmpty())
        return false;
    if (url.scheme() == QLatin1String("https"))
        return true;
    return allowLoopbackHttp && url.scheme() == QLatin1String("http") &&
           url.host() == QLatin1String("127.0.0.1");
}

// The size limit is checked before parsing. A "url" value that is not a string reads as empty,
// fails the address check, and is checked with the default loopback setting.
std::optional<UpdateFeedEntry> parse(const QByteArray& json, QString* error) {
    if (json.size() > maximumSize) {
        setError(error, QStringLiteral("The update feed is too large."));
        return std::nullopt;
    }
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(json, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isObject()) {
        setError(error, QStringLiteral("The update feed is not a JSON object."));
        return std::nullopt;
    }
    const QJsonObject object = document.object();
    const QJsonValue version = object.value("version");
    if (!version.isString() || !parseVersion(version.toString())) {
        setError(error, QStringLiteral("The update feed names no valid version."));
        return std::nullopt;
    }
    const QJsonValue url = object.value("url");
    const QUrl page(url.toString(), QUrl::StrictMode);
    if (!url.isString() || !isAcceptableFeedUrl(page)) {
        setError(error, QStringLiteral("The update feed names no HTTPS download page."));
        return std::nullopt;
    }
    return UpdateFeedEntry{version.toString(), page};
}

} // namespace UpdateFeed
