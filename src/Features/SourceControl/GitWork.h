#pragma once

#include "GitOpResult.h"
#include "GitProcess.h"
#include "GitRecords.h"
#include "Trust/RepositoryPrograms.h"

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

class GitService;

// The git service's side on its worker thread: the repository its jobs run in, the runners that
// call git there, and the refreshes that read what the service publishes. Only the jobs of the
// service's queue use it, one at a time. What it learns reaches the service on the main thread
// through post(), in the order it was learnt.
class GitWork {
public:
    enum class Refresh { all, status, branches, remotes, stashes, tags, aheadBehindAndBranches, none };

    // `alive` is cleared when the service goes: the running work stops then.
    GitWork(GitService& service, std::shared_ptr<std::atomic_bool> alive);

    // MARK: any thread
    // Runs `fn` on the main thread after everything published before it.
    void post(std::function<void()> fn);
    // Queues `message` for the service's lastError on the main thread.
    void publishError(const QString& message);
    // A refusal of outside text that git could misread; published and returned.
    GitOpResult refuse(const QString& message);
    // Texts from outside that an operation hands to git, each with what it is called
    // ("branch name"): one that starts with "-" is refused before git runs.
    using NamedTexts = QList<std::pair<QString, const char*>>;
    // The refusal, published, of the first of `texts` that git would read as an option.
    std::optional<GitOpResult> refuseOptionLike(const NamedTexts& texts);
    // The refusal of every git in an unusual repository the user has not trusted.
    static QString untrustedMessage();

    // MARK: worker thread
    // The repository the work runs in, and the status it read there last (paths are named by
    // their bytes).
    const std::optional<QString>& repo() const { return m_state.repo; }
    const QList<GitFileStatus>& status() const { return m_state.status; }
    const RepositoryPrograms::Assessment& programs() const { return m_state.programs; }

    // Throws the stop of the running work once the user or the service's end asked for it.
    void checkStopped() const;

    // Finds the repository of `folder` (see RepositoryPrograms::findRepository) and makes it
    // the one the work runs in, with what it names and the user's answer from `answers` (by
    // the folders findRepository looks at, links resolved); an empty root clears it.
    struct Opened {
        QString root; // empty when there is no repository
        RepositoryPrograms::Assessment programs;
        bool answered = false;
        bool trusted = false;
        bool canInitialize = false; // nothing named ".git" is in the folder
        QString why;                // why something named ".git" is no repository
    };
    Opened openRepository(const QString& folder, const QHash<QString, bool>& answers);
    // The user's answer for `root`, once the main thread has looked it up; false when another
    // repository is open by then.
    bool setTrusted(const QString& root, bool trusted);

    void refresh(Refresh what);
    void doRefreshAll();
    void doRefreshBranch();
    void doRefreshStatus();
    void doRefreshAheadBehind();
    void doRefreshBranches();
    void doRefreshRemotes();
    void doRefreshStashes();
    void doRefreshTags();

    // Looks at the open repository again and publishes what changed; whether git may run
    // there. Every change's job asks this before its git and again after it (runChange), so
    // the reads that follow see what the change made.
    bool recheck();
    // recheck(), and when git may not run, the refusal, published.
    std::optional<GitOpResult> refuseUntrusted();
    // Where the untracked `path` of the status list is; see GitService::untrackedFileLocation.
    std::optional<QString> locateUntracked(const QString& path);
    QStringList workOptions(bool reading) const;
    // Whether git may run in the open repository: it is plain or trusted.
    bool workMayRunGit() const;
    // A question in the open repository, with the options of a read.
    GitProcessResult runQuestion(const QStringList& args);

    // The runner of questions: git's standard output after exit status 0, else none
    // (after publishing the failure). None without a message when no repository is open.
    std::optional<QString> run(const QStringList& args);
    // The same, with the output as git wrote it.
    std::optional<QByteArray> runForBytes(const QStringList& args);
    // Whether a git that cannot be started is published too. Operations that return no
    // result publish it; the others only return it.
    enum class StartFailure { returned, published };
    // The runner of changes: success only on exit status 0; a failure is published.
    // `input`, when given, is written to git's standard input.
    // A success clears lastError: the failure it showed is no longer the latest news.
    GitOpResult runChange(const QStringList& args, const QString& workingFolder,
                          StartFailure startFailure = StartFailure::returned,
                          const std::optional<QByteArray>& input = std::nullopt,
                          const GitProcess::Environment& environment = {});
    // A change in the open repository followed by `refreshes` (also when git fails or
    // no repository is open).
    GitOpResult change(const QStringList& args, Refresh refreshes,
                       StartFailure startFailure = StartFailure::returned,
                       const std::optional<QByteArray>& input = std::nullopt);
    // `command` on `paths` of the status list, each named by the bytes git printed for it.
    GitOpResult changePaths(const QStringList& command, const QStringList& paths);
    // Those bytes, each ended by NUL, for git's --pathspec-from-file. A path that two entries
    // show alike (a name that is not UTF-8 beside its U+FFFD look-alike) could mean either
    // file: then none, and `ambiguous` is that path.
    std::optional<QByteArray> pathspecInput(const QStringList& paths, QString* ambiguous) const;
    // A refusal of `what` ("stash", "branch" or "tag"), published, when the current branch has
    // no commit yet: git's own words for it name no cause a user would look for.
    std::optional<GitOpResult> refuseWithoutCommits(const QString& what);
    // The commit refs/stash points at; none when there is no stash.
    std::optional<QByteArray> stashTip();

private:
    // What the worker knows: the repository its work runs in, what that names, the user's
    // answer and the status it read last.
    struct State {
        std::optional<QString> repo;
        RepositoryPrograms::Assessment programs;
        bool trusted = false;
        QList<GitFileStatus> status;
    };

    GitService& m_service;
    std::shared_ptr<std::atomic_bool> m_alive;
    State m_state;
};
