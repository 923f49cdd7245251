#include "RemoteURL.h"

namespace RemoteURL {

namespace {

bool isSchemeCharacter(QChar c, bool first) {
    const char16_t u = c.unicode();
    const bool letter = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
    if (first)
        return letter;
    return letter || (u >= '0' && u <= '9') || u == '+' || u == '-' || u == '.';
}

// Where the scheme's "://" starts, or -1.
qsizetype schemeEnd(const QString& url) {
    const qsizetype end = url.indexOf(QStringLiteral("://"));
    if (end <= 0)
        return -1;
    for (qsizetype i = 0; i < end; ++i) {
        if (!isSchemeCharacter(url.at(i), i == 0))
            return -1;
    }
    return end;
}

// The end of the authority that starts at `start`: the first "/", "?" or "#" after it.
qsizetype authorityEnd(const QString& url, qsizetype start) {
    for (qsizetype i = start; i < url.size(); ++i) {
        const QChar c = url.at(i);
        if (c == u'/' || c == u'?' || c == u'#')
            return i;
    }
    return url.size();
}

} // namespace

std::optional<Authority> authority(const QString& url) {
    const qsizetype scheme = schemeEnd(url);
    if (scheme < 0)
        return std::nullopt;
    Authority result;
    result.scheme = url.left(scheme);
    const qsizetype start = scheme + 3;
    const qsizetype end = authorityEnd(url, start);
    const qsizetype at = url.lastIndexOf(u'@', end - 1);
    if (at < start) {
        result.host = url.mid(start, end - start);
        return result;
    }
    const qsizetype colon = url.indexOf(u':', start);
    const bool hasPassword = colon >= 0 && colon < at;
    result.userEnd = hasPassword ? colon : at;
    result.user = url.mid(start, result.userEnd - start);
    if (hasPassword)
        result.password = url.mid(colon + 1, at - colon - 1);
    result.host = url.mid(at + 1, end - at - 1);
    return result;
}

QString withoutUserInfo(const QString& url) {
    const qsizetype scheme = schemeEnd(url);
    // Without a scheme ("user@host:path", "user:pw@host"), the user information sits in
    // what comes before the first "/".
    const qsizetype start = scheme < 0 ? 0 : scheme + 3;
    const qsizetype end =
        scheme < 0 ? (url.indexOf(u'/') < 0 ? url.size() : url.indexOf(u'/')) : authorityEnd(url, start);
    const qsizetype at = url.lastIndexOf(u'@', end - 1);
    if (at < start || end == start)
        return url;
    return url.left(start) + url.mid(at + 1);
}

QString keepingStoredPassword(const QString& edited, const QString& stored) {
    const std::optional<Authority> old = authority(stored);
    if (!old || !old->password)
        return edited;
    const std::optional<Authority> now = authority(edited);
    if (!now || now->password || now->userEnd < 0)
        return edited;
    const bool sameRemote = now->scheme.compare(old->scheme, Qt::CaseInsensitive) == 0 &&
                            now->user == old->user && now->host.compare(old->host, Qt::CaseInsensitive) == 0;
    if (!sameRemote)
        return edited;
    return edited.left(now->userEnd) + u':' + *old->password + edited.mid(now->userEnd);
}

} // namespace RemoteURL
