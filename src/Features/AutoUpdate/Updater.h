#pragma once

#include "UpdateDialogs.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

class QNetworkAccessManager;
class QNetworkReply;

// The editor's own small updater: on a check the user starts, it fetches the feed named at
// build time, compares the feed's version with the running one and tells the user. It never
// downloads or runs anything else.
class Updater : public QObject {
    Q_OBJECT
public:
    struct Configuration {
        QUrl feedUrl;                   // empty: no feed, checks cannot start
        QString currentVersion;         // the running version
        bool allowLoopbackHttp = false; // tests: plain HTTP to 127.0.0.1
    };

    Updater(Configuration configuration, UpdateDialogs& dialogs, QObject* parent = nullptr);
    ~Updater() override;

    // Until started, and whenever there is no usable feed or a check is under way, no check can start.
    void start();
    bool canCheckForUpdates() const { return m_canCheckForUpdates; }
    // A user-started check; does nothing while canCheckForUpdates() is false.
    void checkForUpdates();

    bool hasUsableFeed() const;

    static constexpr int transferTimeoutMs = 15000;

signals:
    void canCheckForUpdatesChanged();

private:
    void setCanCheckForUpdates(bool can);
    void finishCheck(QNetworkReply* reply);

    Configuration m_configuration;
    UpdateDialogs& m_dialogs;
    QNetworkAccessManager* m_network = nullptr;
    QPointer<QNetworkReply> m_reply;
    bool m_canCheckForUpdates = false;
};
