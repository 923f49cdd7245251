/*
 * Passes a second launch's arguments to a running instance over a local socket, and receives them
 * there. A sender connects to the server path, checks that the peer runs as the same user, writes
 * encode()'s bytes and disconnects. The listener starts with listen() only when no live instance
 * answers at the path. accept() checks each connection's peer, gathers its bytes until the peer
 * disconnects, and hands the whole message to decode(). Only a message that decodes is emitted
 * through handOverReceived; oversized or timed-out connections are dropped without being decoded.
 */
#include "SingleInstance.h"

#include "App/LaunchArguments.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>
#include <QTimer>

#include <memory>
#include <sys/socket.h>
#include <unistd.h>

namespace {

// Every message starts with this line: encode() prefixes it, and decode() rejects anything that
// lacks it before parsing.
constexpr QByteArrayView header = "KELVOEDIT-HANDOVER 1\n";
// A running instance that accepted a connection but never receives the end of it lets go.
constexpr int receiveTimeoutMs = 10000;

} // namespace

QString SingleInstance::defaultServerPath() {
    return QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation) + "/kelvoedit.socket";
}

QByteArray SingleInstance::encode(const HandOver& handOver) {
    QJsonObject object;
    object.insert("workingDirectory", handOver.workingDirectory);
    object.insert("arguments", QJsonArray::fromStringList(handOver.arguments));
    // The JSON is compact and follows the header line directly, e.g.
    // {"workingDirectory":"/tmp","arguments":["a.txt"]}.
    return header.toByteArray() + QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<SingleInstance::HandOver> SingleInstance::decode(const QByteArray& message) {
    // The size limit is checked here as well as while receiving, so a message handed to decode()
    // directly is held to the same bound.
    if (!message.startsWith(header) || message.size() > maximumMessageSize)
        return std::nullopt;
    QJsonParseError error;
    // mid() skips exactly the header's bytes, so parsing starts at the JSON object.
    const QJsonDocument document = QJsonDocument::fromJson(message.mid(header.size()), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    const QJsonValue directory = object.value("workingDirectory");
    const QJsonValue arguments = object.value("arguments");
    // The working directory must be an absolute path without NUL, since relative arguments are
    // resolved against it.
    if (!directory.isString() || !QDir::isAbsolutePath(directory.toString()) ||
        directory.toString().contains(QChar(0)) || !arguments.isArray())
        return std::nullopt;
    HandOver handOver;
    handOver.workingDirectory = directory.toString();
    for (const QJsonValue& argument : arguments.toArray()) {
        // A NUL ends a path for the system but not for the text around it: such a hand-over
        // would open another file than it names.
        if (!argument.isString() || LaunchArguments::holdsNul(argument.toString()))
            return std::nullopt;
        handOver.arguments.append(argument.toString());
    }
    return handOver;
}

bool SingleInstance::peerIsSameUser(qintptr socketDescriptor) {
    if (socketDescriptor < 0)
        return false;
    // SO_PEERCRED fills this with the peer process's credentials; only its uid is compared, with
    // this process's effective uid.
    struct ucred credentials {};
    socklen_t length = sizeof credentials;
    if (getsockopt(int(socketDescriptor), SOL_SOCKET, SO_PEERCRED, &credentials, &length) != 0 ||
        length != sizeof credentials)
        return false;
    return credentials.uid == geteuid();
}

bool SingleInstance::send(const QString& serverPath, const HandOver& handOver, int timeoutMs) {
    QLocalSocket socket;
    socket.connectToServer(serverPath);
    if (!socket.waitForConnected(timeoutMs))
        return false;
    // Something else of another user could sit at the path; it never gets our arguments.
    if (!peerIsSameUser(socket.socketDescriptor())) {
        socket.abort();
        return false;
    }
    // write() only queues the bytes; the loop blocks until all are flushed and fails if any wait
    // times out.
    socket.write(encode(handOver));
    while (socket.bytesToWrite() > 0)
        if (!socket.waitForBytesWritten(timeoutMs))
            return false;
    // The receiver decodes on disconnection, so closing the connection is what completes the
    // hand-over.
    socket.disconnectFromServer();
    if (socket.state() != QLocalSocket::UnconnectedState)
        socket.waitForDisconnected(timeoutMs);
    return true;
}

SingleInstance::SingleInstance(const QString& serverPath, QObject* parent)
    : QObject(parent), m_serverPath(serverPath) {}

SingleInstance::~SingleInstance() = default;

bool SingleInstance::isListening() const {
    return m_server && m_server->isListening();
}

bool SingleInstance::listen() {
    if (isListening())
        return true;
    // Listening with restricted access binds elsewhere and renames over the path, which would
    // silently take the place of a live instance: ask first whether one answers there.
    {
        QLocalSocket probe;
        probe.connectToServer(m_serverPath);
        if (probe.waitForConnected(1000)) {
            // An answer means a live instance owns the path, so listen() reports false and leaves
            // that instance's socket in place.
            probe.abort();
            return false;
        }
    }
    // Whatever is left at the path belonged to an instance that is gone.
    QLocalServer::removeServer(m_serverPath);
    // A repeated listen() after a failed attempt replaces the earlier server rather than keeping
    // it.
    delete m_server;
    m_server = new QLocalServer(this);
    // UserAccessOption limits who may open the socket file; accept() still checks the user of each
    // connection.
    m_server->setSocketOptions(QLocalServer::UserAccessOption);
    connect(m_server, &QLocalServer::newConnection, this, [this] {
        // Several connections can be pending behind one signal, so all of them are taken.
        while (QLocalSocket* socket = m_server->nextPendingConnection())
            accept(socket);
    });
    return m_server->listen(m_serverPath);
}

void SingleInstance::accept(QLocalSocket* socket) {
    if (!peerIsSameUser(socket->socketDescriptor())) {
        socket->abort();
        socket->deleteLater();
        return;
    }
    // State shared by the readyRead handler, finish and the timeout; the shared_ptr keeps it alive
    // as long as any of those lambdas is.
    struct Connection {
        QByteArray received;
        bool dropped = false; // too large or too slow: never read as a hand-over
        bool finished = false;
    };
    auto connection = std::make_shared<Connection>();
    connect(socket, &QLocalSocket::readyRead, socket, [socket, connection] {
        if (connection->dropped)
            return;
        // Bytes accumulate across readyRead signals; the message is decoded only whole, at
        // disconnection.
        connection->received.append(socket->readAll());
        if (connection->received.size() > maximumMessageSize) {
            connection->dropped = true;
            connection->received.clear();
            socket->abort();
        }
    });
    // finish can be reached both from disconnected and from the direct call below; the finished
    // flag makes it run once. It collects what is still buffered before decoding.
    auto finish = [this, socket, connection] {
        if (connection->finished)
            return;
        connection->finished = true;
        socket->deleteLater();
        if (connection->dropped)
            return;
        connection->received.append(socket->readAll());
        if (const auto handOver = decode(connection->received))
            emit handOverReceived(handOver->arguments, handOver->workingDirectory);
    };
    connect(socket, &QLocalSocket::disconnected, this, finish);
    // A peer that already wrote and closed can be disconnected before the signal is connected, so
    // finish is called directly.
    if (socket->state() == QLocalSocket::UnconnectedState) {
        finish();
        return;
    }
    // The timer is owned by the socket and dies with it; when it fires, dropped makes finish skip
    // decoding after abort() disconnects.
    QTimer::singleShot(receiveTimeoutMs, socket, [socket, connection] {
        connection->dropped = true;
        socket->abort();
    });
}
