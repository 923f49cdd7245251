/*
 * Holds the clone dialog's checks without any window. folderName derives a suggested folder from
 * an address, canStart and folderNameRefusal judge what the user typed, and targetRefusal looks at
 * the disk. Each refusal is a sentence ready to show, or none when the value may be used.
 */
#include "CloneRules.h"

#include "RemoteURL.h"

#include <QDir>
#include <QFileInfo>

namespace CloneRules {

namespace {
// Unlike QString::trimmed, only spaces and tabs count as blank here.
QString trimSpacesAndTabs(const QString& text) {
    qsizetype start = 0;
    qsizetype end = text.size();
    auto blank = [](QChar c) { return c == QLatin1Char(' ') || c == QLatin1Char('\t'); };
    while (start < end && blank(text.at(start)))
        ++start;
    while (end > start && blank(text.at(end - 1)))
        --end;
    return text.mid(start, end - start);
}
} // namespace

QString folderName(const QString& remoteURL) {
    // A user name and password never become part of a folder name.
    QString address = RemoteURL::withoutUserInfo(remoteURL);
    // Nor does a query or fragment, where a token may be ("?access_token=...").
    for (QChar end : {u'?', u'#'}) {
        if (const qsizetype at = address.indexOf(end); at >= 0)
            address.truncate(at);
    }
    const qsizetype scheme = address.indexOf(QStringLiteral("://"));
    // The part after "://" is cut only when RemoteURL::authority finds one; otherwise the address
    // is read as "host:path".
    const bool hasScheme = RemoteURL::authority(address).has_value();
    if (hasScheme) {
        address = address.mid(scheme + 3);
    } else {
        // "host:owner/repo.git": the path starts after the host's colon.
        const qsizetype colon = address.indexOf(u':');
        const qsizetype slash = address.indexOf(u'/');
        // A colon counts only before any "/": "git@host:owner/repo.git" keeps "owner/repo.git",
        // while "dir/a:b" stays whole.
        if (colon >= 0 && (slash < 0 || colon < slash))
            address = address.mid(colon + 1);
    }
    const QStringList pieces = address.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    QString last = pieces.isEmpty() ? QString() : pieces.last();
    // An address of a host alone ("ssh://host:22/") names the host, without its port.
    if (hasScheme && pieces.size() == 1) {
        const qsizetype colon = last.lastIndexOf(u':');
        // "host:22" becomes "host"; a bracketed IPv6 host such as "[::1]" ends with "]" and keeps
        // its colons.
        if (colon > 0 && !last.endsWith(u']'))
            last.truncate(colon);
    }
    // Every ".git" goes, not only a trailing one: "a.git.git" gives "a".
    last.remove(QStringLiteral(".git"));
    return last;
}

bool canStart(const QString& remoteURL, const std::optional<QString>& parent, const QString& name) {
    return !trimSpacesAndTabs(remoteURL).isEmpty() && parent.has_value() &&
           !trimSpacesAndTabs(name).isEmpty();
}

std::optional<QString> folderNameRefusal(const QString& name) {
    if (name.contains(QLatin1Char('/')))
        return QStringLiteral("The folder name cannot contain \"/\": give the name of one new folder.");
    // An empty name passes here; canStart is what turns a blank one away.
    if (name == QStringLiteral(".") || name == QStringLiteral(".."))
        return QStringLiteral("The folder name cannot be \"%1\": give the name of one new folder.").arg(name);
    if (name.contains(QChar(0)))
        return QStringLiteral("The folder name cannot contain a NUL character.");
    return std::nullopt;
}

std::optional<QString> targetRefusal(const QString& target) {
    const QFileInfo info(target);
    // A missing target, or a file, is left for git to create or reject.
    if (!info.exists() || !info.isDir())
        return std::nullopt;
    QDir dir(target);
    if (!dir.isReadable())
        return std::nullopt;
    // Hidden and System make dotfiles such as ".git", and FIFOs, sockets and devices, count as
    // entries.
    const QStringList entries =
        dir.entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    if (entries.isEmpty())
        return std::nullopt;
    return QStringLiteral("Target already exists and is not empty: ") + target;
}

} // namespace CloneRules
