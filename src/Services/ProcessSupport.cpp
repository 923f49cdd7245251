#include "ProcessSupport.h"

#include "Services/GrowingText.h"
#include "Services/TextUtilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QStringDecoder>
#include <QTimer>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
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

namespace {

// Owned by the system or by this user, and writable by nobody else. A folder further up may
// be one that everybody can add to but only owners can change (the sticky bit, as on /tmp):
// nobody else can replace what the user or the system keeps in it.
bool isInstalledBySystemOrUser(const QByteArray& path, bool folder, bool stickyAllowed = false) {
    struct stat info {};
    if (::stat(path.constData(), &info) != 0 || (folder ? !S_ISDIR(info.st_mode) : !S_ISREG(info.st_mode)))
        return false;
    if (info.st_uid != 0 && info.st_uid != ::geteuid())
        return false;
    return (info.st_mode & (S_IWGRP | S_IWOTH)) == 0 || (stickyAllowed && (info.st_mode & S_ISVTX) != 0);
}

// The real folder that holds a program, and every folder above it, pass.
bool isInstalledFolderChain(QString folder) {
    if (!folder.startsWith(u'/'))
        return false;
    for (bool holder = true;; holder = false) {
        if (!isInstalledBySystemOrUser(QFile::encodeName(folder), true, !holder))
            return false;
        if (folder == u"/")
            return true;
        const qsizetype slash = folder.lastIndexOf(u'/');
        folder = slash == 0 ? QStringLiteral("/") : folder.left(slash);
    }
}

QString installedExecutable(const QString& path) {
    if (!path.startsWith(u'/'))
        return {};
    const QFileInfo info(path);
    if (!info.isFile() || !info.isExecutable() || !isTrustedProgram(path))
        return {};
    return info.absoluteFilePath();
}

} // namespace

bool isTrustedProgram(const QString& path) {
    if (!path.startsWith(u'/'))
        return false;
    // A link is as safe as the folder that holds it and the file it leads to.
    const QFileInfo info(path);
    const QString folder = QFileInfo(info.absolutePath()).canonicalFilePath();
    const QString target = info.canonicalFilePath();
    if (folder.isEmpty() || target.isEmpty())
        return false;
    const QString targetFolder = QFileInfo(target).absolutePath();
    return isInstalledBySystemOrUser(QFile::encodeName(target), false) &&
           isInstalledFolderChain(targetFolder) && isInstalledFolderChain(folder);
}

bool isTrustedFolder(const QString& path) {
    if (!path.startsWith(u'/'))
        return false;
    const QString folder = QFileInfo(path).canonicalFilePath();
    return !folder.isEmpty() && isInstalledFolderChain(folder);
}

QString findExecutable(const QStringList& candidates, const QString& program) {
    for (const QString& c : candidates) {
        const QString found = installedExecutable(c);
        if (!found.isEmpty())
            return found;
    }
    if (program.isEmpty() || program.contains(u'/'))
        return {};
    // PATH, without its relative and empty entries (they name the current folder) and without
    // folders or programs that someone other than the system or the user could have put there.
    const QString path = qEnvironmentVariable("PATH");
    for (const QString& entry : path.split(u':', Qt::SkipEmptyParts)) {
        const QString found = installedExecutable(QDir::cleanPath(entry) + u'/' + program);
        if (!found.isEmpty())
            return found;
    }
    return {};
}

} // namespace ProcessSupport

namespace {

// Appends the text of `bytes`, which end on a whole character (or are the end of the stream).
void appendComplete(QByteArrayView bytes, QString& out, const Utf8StreamDecoder::Source& source) {
    if (bytes.isEmpty())
        return;
    QStringDecoder decoder(QStringConverter::Utf8, outputConverterFlags);
    const qsizetype size = out.size();
    out.resize(size + decoder.requiredSpace(bytes.size()));
    const QChar* end = decoder.appendToBuffer(out.data() + size, bytes);
    out.resize(end - out.constData());
    if (source)
        source(bytes, QStringView(out).sliced(size), !decoder.hasError());
}

// The length of the sequence that `lead` begins, or 0 when it is no lead byte.
int sequenceLength(unsigned char lead) {
    if ((lead & 0xE0) == 0xC0)
        return 2;
    if ((lead & 0xF0) == 0xE0)
        return 3;
    if ((lead & 0xF8) == 0xF0)
        return 4;
    return 0;
}

// Bytes at the end of `b` that begin a sequence still waiting for continuation bytes.
qsizetype incompleteTail(QByteArrayView b) {
    const qsizetype n = b.size();
    for (qsizetype back = 1; back <= 3 && back <= n; ++back) {
        if (TextUtilities::isUtf8Continuation(b[n - back]))
            continue; // look further back for the lead
        const int need = sequenceLength(static_cast<unsigned char>(b[n - back]));
        return need > back ? back : 0;
    }
    return 0;
}

} // namespace

QString Utf8StreamDecoder::decode(const QByteArray& bytes) {
    QString text;
    decodeAppend(bytes, text);
    return text;
}

QString Utf8StreamDecoder::finish() {
    QString rest;
    finishAppend(rest);
    return rest;
}

void Utf8StreamDecoder::decodeAppend(QByteArrayView bytes, QString& out) {
    decodeAppend(bytes, out, Source());
}

void Utf8StreamDecoder::finishAppend(QString& out) {
    finishAppend(out, Source());
}

void Utf8StreamDecoder::decodeAppend(QByteArrayView bytes, QString& out, const Source& source) {
    if (!m_pending.isEmpty()) {
        // The held character takes the continuation bytes it still lacks from the start of
        // this piece; a byte that cannot continue it ends it (the decoder marks it invalid).
        const qsizetype need = sequenceLength(static_cast<unsigned char>(m_pending.front()));
        qsizetype take = 0;
        while (m_pending.size() + take < need && take < bytes.size() &&
               TextUtilities::isUtf8Continuation(bytes[take]))
            ++take;
        // Copied: `bytes` may borrow a read buffer that the caller reuses.
        m_pending.append(bytes.first(take));
        bytes = bytes.sliced(take);
        if (m_pending.size() < need && bytes.isEmpty())
            return; // still unfinished
        appendComplete(m_pending, out, source);
        m_pending.clear();
    }
    const qsizetype tail = incompleteTail(bytes);
    appendComplete(bytes.chopped(tail), out, source);
    m_pending.append(bytes.last(tail));
}

void Utf8StreamDecoder::finishAppend(QString& out, const Source& source) {
    appendComplete(m_pending, out, source);
    m_pending.clear();
}
