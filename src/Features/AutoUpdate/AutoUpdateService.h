#pragma once

#include "Updater.h"

#include <QObject>
#include <memory>

// The one update service: starts the updater with the application, tells the menu whether a
// check can start now, and starts a check when the user asks.
class AutoUpdateService : public QObject {
    Q_OBJECT
public:
    // Created on first use with the feed address and version of the build.
    static AutoUpdateService& shared();
    // Tests: own feed and dialogs (which must outlive the service).
    AutoUpdateService(Updater::Configuration configuration, UpdateDialogs& dialogs,
                      QObject* parent = nullptr);
    ~AutoUpdateService() override;

    // False at creation; then follows the updater, always on the main thread and never
    // inside the updater's own call.
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    void checkForUpdates();

    // The build's feed address (KELVO_UPDATE_FEED_URL); empty when none was configured.
    static QUrl buildFeedUrl();

signals:
    void canCheckForUpdatesChanged();

private:
    void setCanCheckForUpdates(bool can);

    std::unique_ptr<UpdateDialogs> m_ownDialogs;
    Updater* m_updater = nullptr;
    bool m_canCheckForUpdates = false;
};
