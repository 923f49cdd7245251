/*
 * Decides whether an absolute program path may be started, returning the reason it may not or
 * none. refusal checks that the path is absolute, then walk runs lstat on every component from the
 * root down. Each component must belong to root or the effective user. A folder must not be
 * writable by group or others unless it has the sticky bit, and the last component must be a
 * regular file that only its owner can write. A symbolic link restarts the walk on its target,
 * followed by the components that came after the link.
 */
#include "ProgramTrust.h"

#include <QFile>
#include <QStringList>
#include <climits>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProgramTrust {

namespace {

// Links followed before a path is given up on, as the kernel's own limit.
constexpr int linkLimit = 40;

QString ownerName(uid_t uid) {
    if (const passwd* entry = ::getpwuid(uid))
        return QString::fromLocal8Bit(entry->pw_name);
    return QString::number(uid);
}

QString modeText(mode_t mode) {
    // Octal with a leading zero, padded to three digits: mode 0644 gives "0644" and 04755 gives
    // "04755".
    return QStringLiteral("0%1").arg(mode & 07777, 3, 8, QLatin1Char('0'));
}

QString joined(const QStringList& parts, qsizetype count) {
    return u'/' + parts.first(count).join(u'/');
}

// Walks `path` from the root down; a link restarts the walk on what it leads to.
std::optional<QString> walk(QString path, bool& exists) {
    // Each pass follows at most one link, so a path that still meets a link after linkLimit
    // restarts gets the too-many-links reason.
    for (int links = 0; links <= linkLimit; ++links) {
        const QStringList parts = path.split(u'/', Qt::SkipEmptyParts);
        bool followed = false;
        for (qsizetype depth = 0; depth <= parts.size() && !followed; ++depth) {
            const QString here = depth == 0 ? QStringLiteral("/") : joined(parts, depth);
            const bool last = depth == parts.size();
            struct stat info {};
            if (::lstat(QFile::encodeName(here).constData(), &info) != 0) {
                exists = false;
                return std::nullopt;
            }
            // Ownership is checked before type, so a link owned by another user is refused without
            // being followed.
            if (info.st_uid != 0 && info.st_uid != ::geteuid())
                return here + QStringLiteral(" belongs to another user (") + ownerName(info.st_uid) + u')';
            if (S_ISLNK(info.st_mode)) {
                QByteArray target(PATH_MAX, '\0');
                const ssize_t length = ::readlink(QFile::encodeName(here).constData(), target.data(),
                                                  std::size_t(target.size()));
                if (length <= 0) {
                    exists = false;
                    return std::nullopt;
                }
                target.truncate(length);
                QString next = QFile::decodeName(target);
                if (!next.startsWith(u'/'))
                    next = (depth <= 1 ? QString() : joined(parts, depth - 1)) + u'/' + next;
                for (qsizetype rest = depth; rest < parts.size(); ++rest)
                    next += u'/' + parts[rest];
                path = next;
                followed = true;
                continue;
            }
            const bool othersWrite = (info.st_mode & (S_IWGRP | S_IWOTH)) != 0;
            if (last) {
                if (!S_ISREG(info.st_mode))
                    return here + QStringLiteral(" is not a regular file");
                if (othersWrite)
                    return here + QStringLiteral(" can be changed by other users (mode ") +
                           modeText(info.st_mode) + u')';
                return std::nullopt;
            }
            if (!S_ISDIR(info.st_mode)) {
                exists = false;
                return std::nullopt;
            }
            if (othersWrite && (info.st_mode & S_ISVTX) == 0)
                return QStringLiteral("the folder ") + here +
                       QStringLiteral(" can be changed by other users (mode ") + modeText(info.st_mode) +
                       QStringLiteral(", without the sticky bit)");
        }
        if (!followed)
            return std::nullopt;
    }
    return path + QStringLiteral(" leads through too many links");
}

} // namespace

std::optional<QString> refusal(const QString& program) {
    if (!program.startsWith(u'/'))
        return program + QStringLiteral(" is not an absolute path");
    bool exists = true;
    std::optional<QString> why = walk(program, exists);
    // When lstat or readlink fails, or a component midway is not a folder, the path counts as
    // missing and gets no refusal here.
    if (!exists)
        return std::nullopt;
    return why;
}

} // namespace ProgramTrust
