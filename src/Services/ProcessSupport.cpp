#include "ProcessSupport.h"

#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace ProcessSupport {

void prepare(QProcess& process, bool nullStandardInput) {
    if (nullStandardInput)
        process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] { ::setsid(); });
}

void prepareWithOutputPipes(QProcess& process, int outputFd, int errorFd) {
    process.setStandardInputFile(QProcess::nullDevice());
    // QProcess makes no pipes of its own for these; the child then takes ours.
    process.setStandardOutputFile(QProcess::nullDevice());
    process.setStandardErrorFile(QProcess::nullDevice());
    process.setChildProcessModifier([outputFd, errorFd] {
        ::setsid();
        ::dup2(outputFd, STDOUT_FILENO);
        ::dup2(errorFd, STDERR_FILENO);
    });
}

void prepareForFastOutput(QProcess& process) {
    process.setStandardInputFile(QProcess::nullDevice());
    process.setChildProcessModifier([] {
        ::setsid();
        // Best effort: a smaller system maximum leaves the pipes as they are.
        ::fcntl(STDOUT_FILENO, F_SETPIPE_SZ, 1 << 20);
        ::fcntl(STDERR_FILENO, F_SETPIPE_SZ, 1 << 20);
    });
}

void signalGroup(qint64 group, int signal) {
    if (group > 0)
        ::kill(static_cast<pid_t>(-group), signal);
}

bool groupExists(qint64 group) {
    return group > 0 && ::kill(static_cast<pid_t>(-group), 0) == 0;
}

void interruptGroup(qint64 group, int graceMilliseconds, QObject* context) {
    if (group <= 0)
        return;
    signalGroup(group, SIGINT);
    QTimer::singleShot(graceMilliseconds, context, [group] {
        if (groupExists(group))
            signalGroup(group, SIGKILL);
    });
}

QString findExecutable(const QStringList& candidates, const QString& program) {
    for (const QString& c : candidates) {
        QFileInfo fi(c);
        if (fi.isFile() && fi.isExecutable())
            return fi.absoluteFilePath();
    }
    if (program.isEmpty())
        return {};
    return QStandardPaths::findExecutable(program);
}

} // namespace ProcessSupport

namespace {
QString decodeComplete(QByteArrayView bytes) {
    QStringDecoder decoder(QStringConverter::Utf8,
                           QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
    return decoder.decode(bytes);
}

// Bytes at the end of `b` that begin a sequence still waiting for continuation bytes.
qsizetype incompleteTail(QByteArrayView b) {
    const qsizetype n = b.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        const auto c = static_cast<unsigned char>(b[n - back]);
        if ((c & 0xC0) == 0x80)
            continue; // a continuation byte: look further back for the lead
        int need = 0;
        if ((c & 0xE0) == 0xC0)
            need = 2;
        else if ((c & 0xF0) == 0xE0)
            need = 3;
        else if ((c & 0xF8) == 0xF0)
            need = 4;
        return need > back ? back : 0;
    }
    return 0;
}
} // namespace

QString Utf8StreamDecoder::decode(const QByteArray& bytes) {
    if (m_pending.isEmpty()) {
        // The usual case: decode the piece where it is, keeping only an unfinished character.
        const qsizetype tail = incompleteTail(bytes);
        // A deep copy: `bytes` may borrow a read buffer that the caller reuses (right()
        // of a whole borrowed array would share it).
        m_pending = QByteArray(bytes.constData() + bytes.size() - tail, tail);
        return decodeComplete(QByteArrayView(bytes).chopped(tail));
    }
    QByteArray all = m_pending + bytes;
    const qsizetype tail = incompleteTail(all);
    // A deep copy: `bytes` may borrow a read buffer that the caller reuses.
    m_pending = QByteArray(all.constData() + all.size() - tail, tail);
    all.chop(tail);
    return decodeComplete(all);
}

QString Utf8StreamDecoder::finish() {
    const QString rest = decodeComplete(m_pending);
    m_pending.clear();
    return rest;
}
