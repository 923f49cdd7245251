#pragma once

#include "GitProcess.h"

#include <QString>
#include <QStringList>
#include <functional>

class QObject;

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

// This user's places: HOME, XDG_CONFIG_HOME and git's credential.helper setting. Runs git
// (which waits on whatever its configuration names), so never on the main thread.
Places currentPlaces();

// Takes `places()` and detects on a worker of the shared pool, then hands the status to `done`
// on the main thread, unless `receiver` is gone by then or `cancel` was set. Setting `cancel`
// also ends a git the lookup still waits for, with everything it started.
void detectInBackground(std::function<Places()> places, GitProcess::Cancellation cancel, QObject* receiver,
                        std::function<void(const CredentialStatus&)> done);

} // namespace CredentialDetection
