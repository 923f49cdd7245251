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

// What to store when the user edits a remote's address that was shown without its
// password: when the edited address keeps the stored one's scheme, user and host (port
// included) and carries no password of its own, the stored password goes back in.
// Otherwise the edited address is stored as typed.
QString keepingStoredPassword(const QString& edited, const QString& stored);

} // namespace RemoteURL
