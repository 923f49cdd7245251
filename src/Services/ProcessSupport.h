#pragma once

#include <QByteArray>
#include <QString>
#include <functional>

class QObject;
class QProcess;

namespace ProcessSupport {

// Standard input from the null device and a new session (no controlling terminal).
// Call before start(); a caller that feeds standard input on purpose passes false.
void prepare(QProcess& process, bool nullStandardInput = true);

// As prepare(), and the child's standard output and standard error are the write ends
// `outputFd` and `errorFd` of pipes the caller reads itself. Open both with O_CLOEXEC and
// close them in the parent once start() has returned.
void prepareWithOutputPipes(QProcess& process, int outputFd, int errorFd);

// A child prepared with prepare() leads its own session, so its process group has its pid.
// Sends `signal` to that whole group; nothing for a group id of 0 or less.
void signalGroup(qint64 group, int signal);
// Whether any process of the group is still alive.
bool groupExists(qint64 group);
// Asks the group to stop (SIGINT) and kills whatever of it is left after `graceMilliseconds`,
// also what the program started and left behind when it ended itself. The kill is
// dropped when `context` goes first.
void interruptGroup(qint64 group, int graceMilliseconds, QObject* context);

// Whether a program file can only have been put there by the system or by this user: the
// file, the file a link leads to, and every folder above them are owned by root or by this
// user and writable by neither the group nor others.
bool isTrustedProgram(const QString& path);

// Whether programs in a folder can only have been put there by the system or by this user: the
// folder (links resolved) is owned by root or by this user and writable by neither the group nor
// others, and so is every folder above it (where a sticky folder, as /tmp, also passes).
bool isTrustedFolder(const QString& path);

// The first executable among `candidates` (absolute paths), else `program` found through the
// absolute entries of PATH, else empty. Only trusted programs (isTrustedProgram) are found.
QString findExecutable(const QStringList& candidates, const QString& program);

} // namespace ProcessSupport

// Decodes one output stream piece by piece: a character split across two reads is
// kept whole, invalid bytes become U+FFFD, nothing is dropped.
class Utf8StreamDecoder {
public:
    QString decode(const QByteArray& bytes);
    // Whatever is left at the end of the stream (an incomplete sequence becomes U+FFFD).
    QString finish();

    // As decode() and finish(), appending to `out`: a reader that keeps one buffer for all its
    // pieces decodes into memory it already has. `out` grows only when its capacity is short.
    void decodeAppend(QByteArrayView bytes, QString& out);
    void finishAppend(QString& out);

    // As above, and `source` learns where each run of the new text came from: its `bytes` end
    // on a whole character and, unless `clean` is false (they held invalid bytes, now U+FFFD),
    // decode to exactly `text` on their own. So a reader can keep what it read as UTF-8 as it
    // came. `bytes` and `text` are valid only during the call.
    using Source = std::function<void(QByteArrayView bytes, QStringView text, bool clean)>;
    void decodeAppend(QByteArrayView bytes, QString& out, const Source& source);
    void finishAppend(QString& out, const Source& source);

private:
    QByteArray m_pending; // the start of a sequence whose remaining bytes have not come yet
};
