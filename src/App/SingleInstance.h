#pragma once

#include <QObject>
#include <QString>
#include <QStringList>
#include <optional>

class QLocalServer;
class QLocalSocket;

// One editor per user: a second launch hands its arguments (files, folders, kelvoedit: links)
// to the running instance over a local socket in the user's private runtime folder.
// Both ends check that the other side belongs to the same user; anything that is not a
// complete, well-formed hand-over is dropped.
class SingleInstance : public QObject {
    Q_OBJECT
public:
    // What a second launch passes on. Relative paths in `arguments` are relative to
    // `workingDirectory`, the second launch's own.
    struct HandOver {
        QString workingDirectory;
        QStringList arguments;

        friend bool operator==(const HandOver&, const HandOver&) = default;
    };

    // <XDG_RUNTIME_DIR>/kelvoedit.socket (Qt falls back to a private folder when the variable is unset).
    static QString defaultServerPath();

    // Sends `handOver` to the instance listening at `serverPath`. False when no instance of
    // this user listens there or the transfer does not complete.
    static bool send(const QString& serverPath, const HandOver& handOver, int timeoutMs = 3000);

    // The wire form: a fixed first line, then one JSON object. A message whose working folder
    // or any argument holds a NUL character (LaunchArguments::holdsNul) decodes to none.
    static QByteArray encode(const HandOver& handOver);
    static std::optional<HandOver> decode(const QByteArray& message);

    // Whether the process at the other end of a connected local socket runs as this user.
    static bool peerIsSameUser(qintptr socketDescriptor);

    explicit SingleInstance(const QString& serverPath = defaultServerPath(), QObject* parent = nullptr);
    ~SingleInstance() override;

    // Starts listening. False when another instance already listens (or the path is unusable).
    // A socket file left behind by an instance that is gone is replaced.
    bool listen();
    bool isListening() const;
    QString serverPath() const { return m_serverPath; }

    // The most a hand-over may weigh; larger messages are dropped unread.
    static constexpr qint64 maximumMessageSize = 8 * 1024 * 1024;

signals:
    void handOverReceived(const QStringList& arguments, const QString& workingDirectory);

private:
    void accept(QLocalSocket* socket);

    QString m_serverPath;
    QLocalServer* m_server = nullptr;
};
