#pragma once

#include <QString>
#include <optional>

// The user information ("user:password@") of remote addresses, taken as written: nothing
// is decoded or re-encoded, so what is kept is exactly what the user or git wrote.
namespace RemoteURL {

// The authority of an address with a scheme ("https://user:pw@host:8443/path").
struct Authority {
    QString scheme;
    QString user;                    // empty when there is no user information
    std::optional<QString> password; // present when the user information holds a ":"
    QString host;                    // with its port, as written
    qsizetype userEnd = -1;          // where the user name ends in the address; -1 without one
};
std::optional<Authority> authority(const QString& url);

// The address without user name and password, in every form: "https://u:p@h/r" gives
// "https://h/r", "u:p@h:r.git" gives "h:r.git". Anything else is kept.
QString withoutUserInfo(const QString& url);

// What stands in for a hidden query value.
inline const QString hiddenValue = QStringLiteral("***");

// Whether a query key names a secret ("token", "access_token", "password", "key", "sig", ...).
bool isSecretKey(QStringView key);

// What may be shown of a text that holds addresses (a git message): an http(s) address loses
// its whole user information (a token is often the user name) and every query value, any other
// address only its password ("git@host:" and "ssh://git@host/" keep their user) and the values
// of secret-looking query keys, which become hiddenValue. A password may hold "/", "?" or "#":
// after "user:" and no port, the user information reaches to the next "@". An address ends at
// white space, unless it stands in quotation marks ('https://…', as git quotes addresses), where
// it ends at the closing mark. Applying it twice changes nothing more.
QString shown(const QString& text);
// The same for one address, such as a remote's: the whole text is the address, white space
// included.
QString shownAddress(const QString& url);

// What to store when the user edits a remote's address that was shown by `shown`: when the
// edited address keeps the stored one's scheme and host (port included), what the list hid
// goes back in: the stored user information when the edited address has none (http(s)), the
// stored password when it names the same user without one, and each stored query value where
// the edited address still holds hiddenValue for that key. Otherwise the edited address is
// stored as typed.
QString keepingStoredSecrets(const QString& edited, const QString& stored);

} // namespace RemoteURL
