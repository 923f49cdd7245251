/*
 * Runs one user-started update check at a time. checkForUpdates sends a GET for the configured
 * feed and watches its size while it downloads; finishCheck then reads the reply, parses it with
 * UpdateFeed and shows one UpdateDialogs outcome. m_reply is the only sign that a check is under
 * way. m_canCheckForUpdates gates new checks and changes only through setCanCheckForUpdates. start
 * must run before the first check can begin, and a finished reply restores the flag from
 * hasUsableFeed.
 */
#include "Updater.h"

#include "UpdateFeed.h"

#include <QNetworkAccessManager>
#include <QNetworkProxy>
#include <QNetworkReply>
#include <QNetworkRequest>

namespace {
// Set on a reply that was aborted for its size, so finishCheck can tell that abort apart from
// other failures.
constexpr const char* tooLargeProperty = "kelvoFeedTooLarge";
}

Updater::Updater(Configuration configuration, UpdateDialogs& dialogs, QObject* parent)
    : QObject(parent), m_configuration(std::move(configuration)), m_dialogs(dialogs),
      m_network(new QNetworkAccessManager(this)) {
    // The loopback feed of the tests must never go through a proxy named in the environment.
    if (m_configuration.feedUrl.host() == QLatin1String("127.0.0.1"))
        m_network->setProxy(QNetworkProxy::NoProxy);
}

Updater::~Updater() {
    if (m_reply) {
        // Disconnected first because abort emits finished, which would otherwise reach finishCheck
        // while this object is being destroyed.
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

bool Updater::hasUsableFeed() const {
    return UpdateFeed::isAcceptableFeedUrl(m_configuration.feedUrl, m_configuration.allowLoopbackHttp) &&
           UpdateFeed::parseVersion(m_configuration.currentVersion).has_value();
}

void Updater::start() {
    setCanCheckForUpdates(hasUsableFeed() && !m_reply);
}

void Updater::setCanCheckForUpdates(bool can) {
    // Emits only on a real change, so repeated calls with the same value stay silent.
    if (can == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged();
}

void Updater::checkForUpdates() {
    if (!m_canCheckForUpdates)
        return;
    QNetworkRequest request(m_configuration.feedUrl);
    // No redirect from HTTPS down to HTTP is followed, and the answer never comes from a cache.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::NoLessSafeRedirectPolicy);
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
    request.setTransferTimeout(transferTimeoutMs);
    request.setRawHeader("Accept", "application/json");
    m_reply = m_network->get(request);
    setCanCheckForUpdates(false);

    QNetworkReply* reply = m_reply;
    connect(reply, &QNetworkReply::downloadProgress, this, [reply](qint64 received, qint64) {
        // Example: once 65,537 bytes have arrived (one past 64 KiB), the reply is marked and
        // aborted.
        if (received > UpdateFeed::maximumSize) {
            reply->setProperty(tooLargeProperty, true);
            reply->abort();
        }
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finishCheck(reply); });
}

void Updater::finishCheck(QNetworkReply* reply) {
    // deleteLater keeps the reply readable for the rest of this call. m_reply is cleared before
    // checks are re-enabled, so the next checkForUpdates can start.
    reply->deleteLater();
    m_reply = nullptr;
    setCanCheckForUpdates(hasUsableFeed());

    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status != 200) {
        // An aborted reply also reports an error, so the size mark is tested first to give it its
        // own message.
        const bool tooLarge = reply->property(tooLargeProperty).toBool();
        m_dialogs.showCheckFailed(
            tooLarge ? QStringLiteral("The update feed is too large.")
            : reply->error() != QNetworkReply::NoError
                ? reply->errorString()
                : QStringLiteral("The update server answered with status %1.").arg(status));
        return;
    }
    QString error;
    const std::optional<UpdateFeedEntry> entry =
        UpdateFeed::parse(reply->read(UpdateFeed::maximumSize + 1), &error);
    if (!entry) {
        m_dialogs.showCheckFailed(error);
        return;
    }
    // Only a strictly newer feed version counts. A feed "1.2" against a running "1.2.0" compares
    // equal and shows up to date.
    if (UpdateFeed::compareVersions(entry->version, m_configuration.currentVersion) > 0)
        m_dialogs.showUpdateAvailable(entry->version, m_configuration.currentVersion, entry->url);
    else
        m_dialogs.showUpToDate(m_configuration.currentVersion);
}
