#include "CredentialStatus.h"

#include "GitProcess.h"
#include "Services/BackgroundWork.h"

#include <QDir>
#include <QFileInfo>
#include <QPointer>
#include <QStandardPaths>
#include <QThreadPool>

QString CredentialStatus::hint() const {
    return any() ? QStringLiteral("Authenticated git clone of private repos should work.")
                 : QStringLiteral("No credentials found — public repos OK, private repos will prompt.");
}

namespace CredentialDetection {

namespace {
bool exists(const QString& path) {
    return QFileInfo::exists(path);
}

bool isExecutableFile(const QString& path) {
    const QFileInfo info(path);
    return info.isFile() && info.isExecutable();
}
} // namespace

CredentialStatus detect(const Places& places) {
    CredentialStatus status;
    const QString& home = places.home;
    for (const char* key : {"id_ed25519", "id_rsa", "id_ecdsa"}) {
        if (exists(home + QStringLiteral("/.ssh/") + QLatin1String(key))) {
            status.hasSSHKey = true;
            break;
        }
    }
    for (const QString& gh : {QStringLiteral("/usr/local/bin/gh"), QStringLiteral("/opt/homebrew/bin/gh"),
                              home + QStringLiteral("/.local/bin/gh")}) {
        if (isExecutableFile(gh)) {
            status.hasGitHubCLI = true;
            break;
        }
    }
    // On this desktop gh is usually installed through the package manager.
    if (!status.hasGitHubCLI && !places.ghOnPath.isEmpty() && isExecutableFile(places.ghOnPath))
        status.hasGitHubCLI = true;

    const QString configHome =
        places.xdgConfigHome.isEmpty() ? home + QStringLiteral("/.config") : places.xdgConfigHome;
    status.hasGitCredentialHelper =
        exists(home + QStringLiteral("/.git-credentials")) ||
        exists(QStringLiteral("/usr/local/share/git-core/git-credential-osxkeychain")) ||
        exists(QStringLiteral("/opt/homebrew/share/git-core/git-credential-osxkeychain")) ||
        exists(configHome + QStringLiteral("/git/credentials")) || !places.configuredHelpers.isEmpty();
    return status;
}

Places currentPlaces() {
    Places places;
    places.home = QDir::homePath();
    places.xdgConfigHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    places.ghOnPath = QStandardPaths::findExecutable(QStringLiteral("gh"));
    // Only the user's own settings count: run from the root folder, git finds no repository
    // (a home folder kept in git has settings for that repository alone).
    const GitProcessResult helpers = GitProcess::run(
        {QStringLiteral("config"), QStringLiteral("--get-all"), QStringLiteral("credential.helper")},
        QDir::rootPath(), std::nullopt, {{QStringLiteral("GIT_CEILING_DIRECTORIES"), QStringLiteral("/")}});
    if (helpers.succeeded()) {
        for (const QString& line : QString::fromUtf8(helpers.standardOutput).split(QLatin1Char('\n'))) {
            if (!line.trimmed().isEmpty())
                places.configuredHelpers << line.trimmed();
        }
    }
    return places;
}

void detectInBackground(std::function<Places()> places, GitProcess::Cancellation cancel, QObject* receiver,
                        std::function<void(const CredentialStatus&)> done) {
    QPointer<QObject> guard(receiver);
    // git reads the user's configuration, which can make it wait (a FIFO): not on the shared pool.
    BackgroundWork::waitingPool().start(
        [places = std::move(places), cancel = std::move(cancel), guard, done = std::move(done)] {
            if (cancel->load() || BackgroundWork::ending())
                return;
            CredentialStatus status;
            {
                // A git still waiting when the asker goes is ended, not left to wait for good.
                const GitProcess::CancelScope scope(cancel);
                status = detect(places());
            }
            // The guard is only looked at on the main thread.
            BackgroundWork::toMainThread([guard, cancel, done, status] {
                if (guard && !cancel->load())
                    done(status);
            });
        });
}

} // namespace CredentialDetection
