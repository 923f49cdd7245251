/*
 * Walks a git folder depth-first by byte paths, without following links, and notes what could lead
 * git outside the folder or cannot be named again. Each entry that is not UTF-8 is noted. So is
 * each link whose target cannot be resolved as text or resolves outside `home`, and each entry
 * that is neither a regular file nor a folder. Paths are shown through `shownPath` when they
 * decode, and through `shownBytes` when they do not. `m_walked` counts entries against
 * `largestGitFolderWalk` and stops the walk, with a note, once it is passed.
 */
#include "Examiner.h"

#include <QFile>
#include <QStringDecoder>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace RepositoryPrograms {

namespace {

// A stateless decoder, so `hasError` reflects only this one name and no bytes left over from an
// earlier call.
bool isUtf8(const QByteArray& name) {
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    const QString text = decoder(name);
    return !decoder.hasError();
}

// A path as bytes, each byte that is not printable ASCII shown as "\xNN".
QString shownBytes(const QByteArray& path) {
    // Quote and backslash also take the "\xNN" form, so the text inside the quotes is never
    // ambiguous; for example the bytes a, 0xff and b give "a\xffb".
    QString shown;
    for (const char c : path) {
        const auto u = static_cast<unsigned char>(c);
        if (u >= 0x20 && u < 0x7f && u != '"' && u != '\\')
            shown += QLatin1Char(c);
        else
            shown += QStringLiteral("\\x%1").arg(int(u), 2, 16, QLatin1Char('0'));
    }
    return u'"' + shown + u'"';
}

// readlink writes no terminating NUL, so `n` is the length; a failure gives an empty target.
QByteArray linkTargetBytes(const QByteArray& path) {
    char buffer[4096];
    const ssize_t n = ::readlink(path.constData(), buffer, sizeof buffer);
    return n < 0 ? QByteArray() : QByteArray(buffer, n);
}

} // namespace

void Examiner::walkGitFolder(const QString& folder, const QString& where, const QString& home) {
    // Names are bytes: one that is not UTF-8 has no text that could name it again, and git
    // writes through it all the same.
    std::vector<QByteArray> pending = {QFile::encodeName(folder)};
    // A stack: the folder found last is opened next, so the walk goes deep before wide.
    while (!pending.empty()) {
        const QByteArray current = pending.back();
        pending.pop_back();
        // A folder that cannot be opened is passed over without a note.
        DIR* dir = ::opendir(current.constData());
        if (!dir)
            continue;
        while (const dirent* entry = ::readdir(dir)) {
            const QByteArray name(entry->d_name);
            if (name == "." || name == "..")
                continue;
            // The count is a member, so it keeps growing across every call on this examiner; the
            // folder is closed before leaving early.
            if (++m_walked > largestGitFolderWalk) {
                note(QStringLiteral(".git holds too many files to check"));
                ::closedir(dir);
                return;
            }
            const QByteArray path = current + '/' + name;
            // Whether the path can become a QString decides whether its link can be resolved at
            // all.
            const bool text = isUtf8(path);
            if (!text)
                note(where + QStringLiteral("name that is not UTF-8: %1").arg(shownBytes(path)));
            struct stat st = {};
            // lstat, so a link is described as a link; an entry that cannot be stat'ed (for
            // example, gone since readdir) is skipped.
            if (::lstat(path.constData(), &st) != 0)
                continue;
            if (S_ISLNK(st.st_mode)) {
                const QByteArray target = linkTargetBytes(path);
                // A link whose own path or target is not UTF-8 is never resolved and so is always
                // noted; a relative target is resolved from the folder that holds the link.
                const std::optional<QString> leadsTo =
                    text && isUtf8(target)
                        ? physicalAsFarAsItExists(QFile::decodeName(current), QFile::decodeName(target))
                        : std::nullopt;
                if (!leadsTo || !inside(*leadsTo, home))
                    note(where +
                         QStringLiteral("link %1 -> %2")
                             .arg(text ? shownPath(QFile::decodeName(path)) : shownBytes(path),
                                  isUtf8(target) ? quoted(QFile::decodeName(target)) : shownBytes(target)));
            } else if (S_ISDIR(st.st_mode)) {
                pending.push_back(path);
            } else if (!S_ISREG(st.st_mode)) {
                note(where + QStringLiteral("%1 is not a regular file or folder")
                                 .arg(text ? shownPath(QFile::decodeName(path)) : shownBytes(path)));
            }
        }
        ::closedir(dir);
    }
}

} // namespace RepositoryPrograms
