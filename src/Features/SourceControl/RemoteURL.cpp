#include "RemoteURL.h"

#include <QRegularExpression>

#include <algorithm>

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

namespace {

bool isHttpScheme(QStringView scheme) {
    // "git+https" and the like are http(s) too.
    const qsizetype plus = scheme.lastIndexOf(u'+');
    const QStringView last = plus < 0 ? scheme : scheme.mid(plus + 1);
    return last.compare(u"http", Qt::CaseInsensitive) == 0 ||
           last.compare(u"https", Qt::CaseInsensitive) == 0;
}

bool endsAddressPart(QChar c) {
    return c.isSpace() || c == u'\'' || c == u'"' || c == u'<' || c == u'>' || c == u'`' || c == u')' ||
           c == u']';
}

bool separatesQueryPair(QChar c) {
    return c == u'&' || c == u';' || c == u'#' || c == u'?' || endsAddressPart(c);
}

// Whether a query pair ends at `c` inside an address whose extent is already known.
bool endsQueryPair(QChar c) {
    return c == u'&' || c == u';' || c == u'#' || c == u'?';
}

// Appends text[from, to) with the value of each pair replaced: every value of an http(s)
// address (`hideAll`), else the values of secret-looking keys.
void appendHidingQueryValues(QString& out, const QString& text, qsizetype from, qsizetype to, bool hideAll) {
    qsizetype i = from;
    while (i < to) {
        // A pair starts after a separator (or at `from`, which follows one).
        qsizetype keyEnd = i;
        while (keyEnd < to && text.at(keyEnd) != u'=' && !endsQueryPair(text.at(keyEnd)))
            ++keyEnd;
        if (keyEnd >= to || text.at(keyEnd) != u'=') {
            out += QStringView(text).mid(i, std::min(keyEnd + 1, to) - i);
            i = keyEnd + 1;
            continue;
        }
        qsizetype valueEnd = keyEnd + 1;
        while (valueEnd < to && !endsQueryPair(text.at(valueEnd)))
            ++valueEnd;
        out += QStringView(text).mid(i, keyEnd + 1 - i);
        const QStringView value = QStringView(text).mid(keyEnd + 1, valueEnd - keyEnd - 1);
        out += (!value.isEmpty() && (hideAll || isSecretKey(QStringView(text).mid(i, keyEnd - i))))
                   ? QStringView(hiddenValue)
                   : value;
        if (valueEnd < to)
            out += text.at(valueEnd);
        i = valueEnd + 1;
    }
}

// Where an address ends, and where the user information of its authority may end. In a text an
// address ends at white space or a quote and its authority at white space. One set in quotation
// marks ('https://…', as git writes addresses in its messages) goes on up to its closing mark (a
// mark followed by white space, punctuation or the end) on the same line, white space included.
// One address alone (`whole`) is the whole text.
class AddressBounds {
public:
    AddressBounds(const QString& text, qsizetype begin, bool whole) : m_text(text), m_whole(whole) {
        if (!whole && begin > 0 && (text.at(begin - 1) == u'\'' || text.at(begin - 1) == u'"'))
            m_quote = text.at(begin - 1);
    }
    bool endsAuthority(qsizetype i) const {
        if (m_whole)
            return false;
        if (!m_quote.isNull())
            return endsQuoted(i);
        return m_text.at(i).isSpace();
    }
    bool endsAddress(qsizetype i) const {
        if (m_whole)
            return false;
        if (!m_quote.isNull())
            return endsQuoted(i);
        return endsAddressPart(m_text.at(i));
    }

private:
    bool endsQuoted(qsizetype i) const {
        const QChar c = m_text.at(i);
        if (c == u'\n' || c == u'\r')
            return true;
        if (c != m_quote)
            return false;
        if (i + 1 >= m_text.size())
            return true;
        const QChar next = m_text.at(i + 1);
        return next.isSpace() || QStringView(u":.,;)]").contains(next);
    }

    const QString& m_text;
    bool m_whole = false;
    QChar m_quote;
};

// The first "/", "?" or "#" from `from`, or where the authority ends.
qsizetype authorityEndFrom(const QString& text, qsizetype from, const AddressBounds& bounds) {
    qsizetype i = from;
    while (i < text.size() && text.at(i) != u'/' && text.at(i) != u'?' && text.at(i) != u'#' &&
           !bounds.endsAuthority(i))
        ++i;
    return i;
}

// The "@" that ends the user information of the authority starting at `start`, or -1; sets
// *authorityEnd. A password may hold "/", "?" or "#": where the authority starts with "user:"
// and what follows the colon is no port, the user information reaches to the "@" after it, as
// git takes the whole as one address.
qsizetype userInfoEnd(const QString& text, qsizetype start, const AddressBounds& bounds,
                      qsizetype* authorityEnd) {
    *authorityEnd = authorityEndFrom(text, start, bounds);
    const qsizetype at = *authorityEnd > start ? text.lastIndexOf(u'@', *authorityEnd - 1) : -1;
    if (at >= start)
        return at;
    // "[::1]:8080" is a host and its port.
    if (start < text.size() && text.at(start) == u'[')
        return -1;
    qsizetype colon = start;
    while (colon < *authorityEnd && text.at(colon) != u':')
        ++colon;
    if (colon >= *authorityEnd || text.at(colon) != u':')
        return -1;
    bool port = colon + 1 < *authorityEnd;
    for (qsizetype i = colon + 1; i < *authorityEnd; ++i)
        port = port && text.at(i).unicode() >= '0' && text.at(i).unicode() <= '9';
    if (port)
        return -1;
    qsizetype firstAt = colon;
    while (firstAt < text.size() && text.at(firstAt) != u'@' && !bounds.endsAuthority(firstAt))
        ++firstAt;
    if (firstAt >= text.size() || text.at(firstAt) != u'@')
        return -1;
    *authorityEnd = authorityEndFrom(text, firstAt, bounds);
    return text.lastIndexOf(u'@', *authorityEnd - 1);
}

// Hides the secrets of every "scheme://" address in `text`; with `oneAddress`, an address that
// starts the text takes all of it.
QString hidingSchemeAddresses(const QString& text, bool oneAddress) {
    QString out;
    qsizetype done = 0;
    qsizetype search = 0;
    while (true) {
        const qsizetype mark = text.indexOf(QStringLiteral("://"), search);
        if (mark < 0)
            break;
        qsizetype begin = mark;
        while (begin > done && isSchemeCharacter(text.at(begin - 1), false))
            --begin;
        while (begin < mark && !isSchemeCharacter(text.at(begin), true))
            ++begin;
        if (begin == mark) {
            search = mark + 3;
            continue;
        }
        const QStringView scheme = QStringView(text).mid(begin, mark - begin);
        const bool http = isHttpScheme(scheme);
        const qsizetype start = mark + 3;
        const AddressBounds bounds(text, begin, oneAddress && begin == 0);
        qsizetype authorityEnd = start;
        const qsizetype at = userInfoEnd(text, start, bounds, &authorityEnd);
        out += QStringView(text).mid(done, start - done);
        if (at < 0) {
            out += QStringView(text).mid(start, authorityEnd - start);
        } else if (http) {
            out += QStringView(text).mid(at + 1, authorityEnd - at - 1);
        } else {
            const qsizetype colon = text.indexOf(u':', start);
            const qsizetype userEnd = colon >= 0 && colon < at ? colon : at;
            out += QStringView(text).mid(start, userEnd - start);
            out += QStringView(text).mid(at, authorityEnd - at);
        }
        qsizetype end = authorityEnd;
        while (end < text.size() && !bounds.endsAddress(end))
            ++end;
        // The rest of the address: path, query and fragment.
        const qsizetype query = [&] {
            for (qsizetype i = authorityEnd; i < end; ++i)
                if (text.at(i) == u'?' || text.at(i) == u'#')
                    return i;
            return end;
        }();
        out += QStringView(text).mid(authorityEnd, query - authorityEnd);
        if (query < end) {
            out += text.at(query);
            appendHidingQueryValues(out, text, query + 1, end, http);
        }
        done = search = end;
    }
    out += QStringView(text).mid(done);
    return out;
}

} // namespace

bool isSecretKey(QStringView key) {
    QString k;
    for (QChar c : key) {
        if (c.isLetterOrNumber())
            k += c.toLower();
    }
    static const char* const endings[] = {"token",      "secret", "password", "passwd",    "pwd",
                                          "pass",       "key",    "sig",      "signature", "auth",
                                          "credential", "apikey", "session"};
    for (const char* ending : endings) {
        if (k.endsWith(QLatin1String(ending)))
            return true;
    }
    return false;
}

namespace {

QString shownOnce(const QString& text, bool oneAddress) {
    // Without a scheme ("git: unable to look up user:secret@host", "user:pw@host:repo.git"), a
    // word that starts the text or follows a blank, a quote or a bracket loses its password.
    // It never reaches across a "://", so addresses with a scheme are left to the pass below.
    static const QRegularExpression bare(QStringLiteral(R"((?<![^\s'"(<\[=])([^\s:/@'"<>]+):[^\s/@]+@)"),
                                         QRegularExpression::UseUnicodePropertiesOption);
    QString result = text;
    result.replace(bare, QStringLiteral("\\1@"));
    return hidingSchemeAddresses(result, oneAddress);
}

// Hides until nothing more is hidden. A value hidden by one pass can leave a word the other
// pass takes for "user:password@" ("token=x@h?&user:pw@host"), and such words can form a chain
// through the text, each hidden only once the one before it is: the passes go on until nothing
// changes, so showing what is shown changes nothing. A pass that changes the text takes out a
// ":" or an "@" or turns a value into the stand-in, so this ends within as many passes as the
// text has characters (and after two or three for any real message).
QString shownUntilStable(const QString& text, bool oneAddress) {
    QString current = shownOnce(text, oneAddress);
    for (qsizetype pass = 0; pass <= text.size(); ++pass) {
        QString next = shownOnce(current, oneAddress);
        if (next == current)
            break;
        current = std::move(next);
    }
    return current;
}

} // namespace

QString shown(const QString& text) {
    if (!text.contains(u'@') && !text.contains(u'='))
        return text;
    return shownUntilStable(text, false);
}

QString shownAddress(const QString& url) {
    if (!url.contains(u'@') && !url.contains(u'='))
        return url;
    return shownUntilStable(url, true);
}

namespace {

// The value of the first `key=` of the query or fragment of `url`, when there is one.
std::optional<QString> storedQueryValue(const QString& url, QStringView key) {
    const qsizetype begin = [&] {
        const qsizetype q = url.indexOf(u'?');
        const qsizetype h = url.indexOf(u'#');
        return q < 0 ? h : (h < 0 ? q : std::min(q, h));
    }();
    if (begin < 0)
        return std::nullopt;
    qsizetype i = begin + 1;
    while (i < url.size()) {
        qsizetype end = i;
        while (end < url.size() && !separatesQueryPair(url.at(end)))
            ++end;
        const QStringView pair = QStringView(url).mid(i, end - i);
        const qsizetype eq = pair.indexOf(u'=');
        if (eq >= 0 && pair.left(eq) == key)
            return pair.mid(eq + 1).toString();
        i = end + 1;
    }
    return std::nullopt;
}

QString restoringQueryValues(const QString& edited, const QString& stored) {
    const qsizetype begin = [&] {
        const qsizetype q = edited.indexOf(u'?');
        const qsizetype h = edited.indexOf(u'#');
        return q < 0 ? h : (h < 0 ? q : std::min(q, h));
    }();
    if (begin < 0)
        return edited;
    QString out = edited.left(begin + 1);
    qsizetype i = begin + 1;
    while (i <= edited.size()) {
        qsizetype end = i;
        while (end < edited.size() && !separatesQueryPair(edited.at(end)))
            ++end;
        const QStringView pair = QStringView(edited).mid(i, end - i);
        const qsizetype eq = pair.indexOf(u'=');
        std::optional<QString> original;
        if (eq >= 0 && pair.mid(eq + 1) == hiddenValue)
            original = storedQueryValue(stored, pair.left(eq));
        out += original ? pair.left(eq + 1).toString() + *original : pair.toString();
        if (end < edited.size())
            out += edited.at(end);
        i = end + 1;
    }
    return out;
}

} // namespace

QString keepingStoredSecrets(const QString& edited, const QString& stored) {
    const std::optional<Authority> old = authority(stored);
    const std::optional<Authority> now = authority(edited);
    if (!old || !now)
        return edited;
    const bool sameRemote = now->scheme.compare(old->scheme, Qt::CaseInsensitive) == 0 &&
                            now->host.compare(old->host, Qt::CaseInsensitive) == 0;
    if (!sameRemote)
        return edited;
    QString result = edited;
    const qsizetype start = now->scheme.size() + 3;
    if (old->userEnd >= 0 && now->userEnd < 0 && isHttpScheme(old->scheme)) {
        // The list showed the address without its user information.
        const qsizetype oldStart = old->scheme.size() + 3;
        const qsizetype oldAt = old->password ? old->userEnd + 1 + old->password->size() : old->userEnd;
        result = edited.left(start) + stored.mid(oldStart, oldAt - oldStart + 1) + edited.mid(start);
    } else if (old->password && !now->password && now->userEnd >= 0 && now->user == old->user) {
        result = edited.left(now->userEnd) + u':' + *old->password + edited.mid(now->userEnd);
    }
    return restoringQueryValues(result, stored);
}

} // namespace RemoteURL
