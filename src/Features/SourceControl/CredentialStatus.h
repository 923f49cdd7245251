#pragma once

#include <QString>
#include <QStringList>

// Which kinds of git credentials this user has set up, judged only by whether files
// exist at fixed places: nothing is opened, read or passed on.
struct CredentialStatus {
    bool hasSSHKey = false;
    bool hasGitHubCLI = false;
    bool hasGitCredentialHelper = false;

    bool any() const { return hasSSHKey || hasGitHubCLI || hasGitCredentialHelper; }
    // The sentence shown under the chips.
    QString hint() const;
};

namespace CredentialDetection {

struct Places {
    QString home;
    QString xdgConfigHome; // empty: home + "/.config"
    // Values of git's credential.helper setting (any value counts as a helper).
    QStringList configuredHelpers;
    // gh as found through PATH, empty when it is not there.
    QString ghOnPath;
};

CredentialStatus detect(const Places& places);

// This user's places: HOME, XDG_CONFIG_HOME and git's credential.helper setting.
Places currentPlaces();

} // namespace CredentialDetection
