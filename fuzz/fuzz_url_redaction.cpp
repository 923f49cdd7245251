// What is shown of a git message or remote address never holds the user information of an
// http(s) address (also a password holding "/", "?" or "#"), any query value of an http(s)
// address or a secret one of another, keeps the user of an ssh address, and does not change
// when shown again.
#include "Features/SourceControl/RemoteURL.h"
#include "FuzzSupport.h"

#include <QStringList>
#include <cstdint>

namespace {

// `text` without the characters in `drop` and without white space.
QString without(const QString& text, QStringView drop) {
    QString out;
    for (QChar c : text) {
        if (!c.isSpace() && !drop.contains(c))
            out += c;
    }
    return out;
}

void checkGone(const QString& shown, const QString& secret, const QString& restOfText) {
    // Only a secret that appears nowhere else in the text, nor in what stands in for a hidden
    // value, can be looked for.
    if (!secret.isEmpty() && !restOfText.contains(secret) && !RemoteURL::hiddenValue.contains(secret))
        fuzzsupport::check(!shown.contains(secret));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString raw = fuzzsupport::textFrom(data, size);
    // Any text: showing is idempotent.
    const QString once = RemoteURL::shown(raw);
    fuzzsupport::check(RemoteURL::shown(once) == once);
    if (size < 2)
        return 0;

    // Otherwise the input builds an address inside a message: the first byte picks the form and
    // the query key, the rest gives prefix, user, password, host, path, (a spare part), query
    // value and suffix, separated by line feeds.
    static const char* const schemes[] = {"https", "http", "HTTPS", "git+https", "ssh", "ftp", ""};
    static const char* const keys[] = {"access_token", "token",           "private_token", "password", "key",
                                       "sig",          "X-Amz-Signature", "client_secret", "page"};
    const QString scheme = QString::fromLatin1(schemes[data[0] % std::size(schemes)]);
    const QString key = QString::fromLatin1(keys[(data[0] / std::size(schemes)) % std::size(keys)]);
    QStringList parts = fuzzsupport::textFrom(data, size, 1).split(u'\n');
    while (parts.size() < 8)
        parts.append(QString());
    const QString prefix = without(parts[0], u"@:/=");
    const QString user = without(parts[1], u"/?#@:");
    // A password may hold "/", "?" and "#": the address is still one, and hides it whole.
    // (No "//" in it, so it never holds a "://" that starts another address.)
    QString password = without(parts[2], u"@");
    while (password.contains(QStringLiteral("//")))
        password.replace(QStringLiteral("//"), QStringLiteral("/"));
    // "user:3/x@h" reads as the host "user" with port 3 and a path, as git reads it: a password
    // that starts like a port is left out.
    if (!password.isEmpty() && password[0].isDigit())
        password.prepend(u'p');
    QString host;
    for (QChar c : parts[3]) {
        if (c.isLetterOrNumber() || c == u'.' || c == u'-')
            host += c;
    }
    if (host.isEmpty())
        host = QStringLiteral("h");
    const QString path = u'/' + without(parts[4], u"?#'\"<>`)]@=:");
    const QString value = without(parts[6], u"&;#?'\"<>`)]=@:/");
    const QString suffix = without(parts[7], u"@:/=");

    if (scheme.isEmpty()) {
        // scp-like "user@host:path": the user is kept.
        if (user.isEmpty())
            return 0;
        const QString address = user + u'@' + host + u':' + path.mid(1);
        const QString text = prefix + u' ' + address + u' ' + suffix;
        fuzzsupport::check(RemoteURL::shown(text).contains(address));
        return 0;
    }

    QString userInfo = user;
    if (!password.isEmpty())
        userInfo += u':' + password;
    const QString query = value.isEmpty() ? QString() : u'?' + key + u'=' + value;
    const QString address = scheme + QStringLiteral("://") +
                            (userInfo.isEmpty() ? QString() : userInfo + u'@') + host + path + query;
    const QString text = prefix + u' ' + address + u' ' + suffix;
    const QString shown = RemoteURL::shown(text);
    fuzzsupport::check(RemoteURL::shown(shown) == shown);
    fuzzsupport::check(RemoteURL::shown(address) == RemoteURL::shown(RemoteURL::shown(address)));

    const QString rest = prefix + u' ' + scheme + QStringLiteral("://") + host + path + u'?' + key +
                         QStringLiteral("= ") + suffix;
    const bool http = scheme.endsWith(QStringLiteral("http"), Qt::CaseInsensitive) ||
                      scheme.endsWith(QStringLiteral("https"), Qt::CaseInsensitive);
    checkGone(shown, password, rest + user + u' ' + value);
    if (http)
        checkGone(shown, user, rest + password + u' ' + value);
    else if (!user.isEmpty())
        fuzzsupport::check(shown.contains(scheme + QStringLiteral("://") + user + u'@' + host + path));
    // An http(s) address hides every query value, any other those of secret keys.
    if (http || RemoteURL::isSecretKey(key))
        checkGone(shown, value, rest + userInfo);
    return 0;
}
