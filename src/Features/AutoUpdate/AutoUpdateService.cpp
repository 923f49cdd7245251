/*
 * Creates the application's update service around an Updater and mirrors the updater's check
 * availability into its own property on the main event loop.
 */
#include "AutoUpdateService.h"

#include "Services/Console.h"
#include "UpdateFeed.h"

#include <QTimer>

#ifndef KELVO_UPDATE_FEED_URL
// An empty default makes buildFeedUrl return an empty address, which the constructor does not log.
#define KELVO_UPDATE_FEED_URL ""
#endif

AutoUpdateService& AutoUpdateService::shared() {
    // Built on the first call and never deleted, so the service and its dialogs live until the
    // process ends.
    static AutoUpdateService* service = [] {
        auto dialogs = std::make_unique<MessageBoxUpdateDialogs>();
        auto* s = new AutoUpdateService({buildFeedUrl(), QStringLiteral(KELVO_VERSION), false}, *dialogs);
        // Moving the unique_ptr leaves the dialogs object at its address, so the reference the
        // service was built with stays valid.
        s->m_ownDialogs = std::move(dialogs);
        return s;
    }();
    return *service;
}

QUrl AutoUpdateService::buildFeedUrl() {
    return QUrl(QStringLiteral(KELVO_UPDATE_FEED_URL), QUrl::StrictMode);
}

AutoUpdateService::AutoUpdateService(Updater::Configuration configuration, UpdateDialogs& dialogs,
                                     QObject* parent)
    : QObject(parent) {
    if (!configuration.feedUrl.isEmpty() &&
        !UpdateFeed::isAcceptableFeedUrl(configuration.feedUrl, configuration.allowLoopbackHttp))
        SystemLog::log(QStringLiteral("Update feed ignored: not an HTTPS address: ") +
                       configuration.feedUrl.toDisplayString());
    m_updater = new Updater(std::move(configuration), dialogs, this);
    auto mirror = [this] { setCanCheckForUpdates(m_updater->canCheckForUpdates()); };
    // Queued, so a change the updater signals is copied only once control is back in the event
    // loop.
    connect(m_updater, &Updater::canCheckForUpdatesChanged, this, mirror, Qt::QueuedConnection);
    m_updater->start();
    // The starting value arrives like every later one: in a later turn of the main loop.
    QTimer::singleShot(0, this, mirror);
}

AutoUpdateService::~AutoUpdateService() = default;

void AutoUpdateService::setCanCheckForUpdates(bool can) {
    // Unchanged values emit nothing, so the initial mirror and repeated signals do not notify
    // listeners twice.
    if (can == m_canCheckForUpdates)
        return;
    m_canCheckForUpdates = can;
    emit canCheckForUpdatesChanged();
}

void AutoUpdateService::checkForUpdates() {
    m_updater->checkForUpdates();
}
