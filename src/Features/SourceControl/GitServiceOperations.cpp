// The operations of GitService that change the repository. Each is queued on the service's
// worker; its body runs there, in the order the operations were called.
#include "GitArguments.h"
#include "GitOutputParser.h"
#include "GitProcess.h"
#include "GitService.h"
#include "RemoteURL.h"

#include <QFileInfo>
#include <QHash>

#include <algorithm>

namespace {

using GitArguments::endOfOptions;

// The completion of an operation whose caller only waits for it to end.
GitCompletion whenDone(GitService::Done onDone) {
    // An empty callback gives an empty completion, not a lambda that would later call an empty
    // std::function and throw bad_function_call.
    if (!onDone)
        return {};
    // The result is ignored: success and failure both just end the caller's wait.
    return [onDone = std::move(onDone)](const GitOpResult&) { onDone(); };
}

// The completion of an operation whose caller only asks whether it succeeded.
GitCompletion whetherSucceeded(GitService::Reply<bool> onDone) {
    if (!onDone)
        return {};
    // The GitOpResult is reduced to isSuccess(), so this caller never sees the failure text.
    return [onDone = std::move(onDone)](const GitOpResult& result) { onDone(result.isSuccess()); };
}

} // namespace

// MARK: operations

void GitService::changeOperation(const NamedTexts& texts, const QStringList& args, Refresh refreshes,
                                 GitCompletion onDone, StartFailure startFailure) {
    // Serves every operation that is a single git command with fixed arguments. Everything is
    // captured by value because the work runs later, on the worker.
    operation(
        texts,
        [args, refreshes, startFailure](GitWork& worker) {
            // change refuses when no repository is open or git may not run there. Otherwise it
            // runs git with the work options before args. It then tells open files through
            // workTreeWritten and refreshes what refreshes names.
            return worker.change(args, refreshes, startFailure);
        },
        std::move(onDone));
}

// changePaths refreshes nothing (Refresh::none), so the status read after the work is what shows
// staged and unstaged files. It is read even when the work did nothing. The work's own result is
// not passed on: a failure reaches the user only as the published error.
void GitService::filesOperation(std::function<void(GitWork&)> work, Done onDone) {
    operation(
        {},
        [work = std::move(work)](GitWork& worker) {
            work(worker);
            worker.doRefreshStatus();
            return GitOpResult::success();
        },
        whenDone(std::move(onDone)), Refresh::status);
}

// MARK: files

bool GitService::namesFileWithoutText(const QString& path) const {
    // Compares against the bytes git printed. A file whose name is not valid UTF-8 decodes
    // lossily, so its text re-encodes to other bytes and the path text cannot name it exactly.
    const QByteArray text = path.toUtf8();
    return std::any_of(m_status.cbegin(), m_status.cend(), [&](const GitFileStatus& entry) {
        return entry.path == path && entry.pathBytes != text;
    });
}

void GitService::stage(const QStringList& paths, Done onDone) {
    filesOperation(
        [paths](GitWork& worker) {
            // An empty list would stage nothing; keep git from being asked at all.
            if (!paths.isEmpty())
                worker.changePaths({QStringLiteral("add")}, paths);
        },
        std::move(onDone));
}

void GitService::unstage(const QStringList& paths, Done onDone) {
    filesOperation(
        [paths](GitWork& worker) {
            // An empty path list would make "reset" unstage every file.
            if (!paths.isEmpty()) {
                // For a staged rename of old.txt to new.txt, unstage({"new.txt"}) resets both
                // new.txt and old.txt. The contains check keeps old.txt from being listed twice
                // when the caller already passed it.
                QStringList all = paths;
                // A staged rename is unstaged whole only when the path it came from is reset too.
                for (const GitFileStatus& entry : worker.status()) {
                    if (entry.staged == GitFileChange::renamed && entry.originalPath &&
                        paths.contains(entry.path) && !all.contains(*entry.originalPath))
                        all.append(*entry.originalPath);
                }
                // With paths, reset HEAD takes those paths out of the index and leaves the work
                // tree as it is.
                worker.changePaths({QStringLiteral("reset"), QStringLiteral("HEAD")}, all);
            }
        },
        std::move(onDone));
}

void GitService::stageAll(Done onDone) {
    // add -A stages every change in the work tree, deletions and untracked files included, so it
    // takes no path list.
    changeOperation({}, {QStringLiteral("add"), QStringLiteral("-A")}, Refresh::status,
                    whenDone(std::move(onDone)), StartFailure::published);
}

void GitService::discardChanges(const QStringList& paths, Done onDone) {
    filesOperation(
        [paths](GitWork& worker) {
            // checkout with paths overwrites the work tree copies with the staged versions, so
            // those edits are lost.
            if (!paths.isEmpty())
                worker.changePaths({QStringLiteral("checkout")}, paths);
        },
        std::move(onDone));
}

void GitService::applyPartialPatch(const QString& patch, bool reverse, GitCompletion onDone) {
    operation(
        {},
        [this, patch, reverse](GitWork& worker) {
            if (!worker.repo())
                return GitOpResult::failure(QStringLiteral("no repo open"));
            // --cached applies the patch to the index only. --unidiff-zero accepts hunks with no
            // context lines, and --reverse takes a staged hunk back out.
            QStringList args = {QStringLiteral("apply"), QStringLiteral("--cached"),
                                QStringLiteral("--whitespace=nowarn"), QStringLiteral("--unidiff-zero")};
            if (reverse)
                args << QStringLiteral("--reverse");
            // "-" makes git read the patch from standard input, where the UTF-8 bytes of patch are
            // fed below.
            args << QStringLiteral("-");
            if (!worker.workMayRunGit())
                return GitOpResult::failure(GitWork::untrustedMessage());
            // git runs directly rather than through change, so a failed apply gets the wording of
            // applyFailureMessage.
            const GitProcessResult process =
                GitProcess::run(worker.workOptions(false) + args, *worker.repo(), patch.toUtf8());
            // checkStopped throws GitWorkStopped when the job was stopped or the service is gone,
            // so nothing below is reported. recheck then reassesses the repository after git ran,
            // as runChange does.
            worker.checkStopped();
            worker.recheck();
            if (process.succeeded()) {
                // setLastError is a main-thread setter, so it is posted. The status is then read
                // again so the staged lines show.
                worker.post([this] { setLastError(std::nullopt); });
                worker.doRefreshStatus();
                return GitOpResult::success();
            }
            // A git that never started returns its start error without publishing it.
            if (!process.started)
                return GitOpResult::failure(process.startError);
            const QString message = GitOutput::applyFailureMessage(process.standardError, process.exitCode);
            worker.publishError(message);
            return GitOpResult::failure(message);
        },
        std::move(onDone));
}

void GitService::untrackedFileLocation(const QString& path, Reply<std::optional<QString>> onDone) {
    // The reply is an absolute path inside the repository. It is nullopt when no repository is
    // open, when git may not run, or when the path leads outside. A refusal is also published.
    ask<std::optional<QString>>([path](GitWork& worker) { return worker.locateUntracked(path); },
                                std::move(onDone));
}

// MARK: commits

void GitService::commit(const QString& message, Reply<bool> onDone) {
    operation(
        {},
        [message](GitWork& worker) {
            // An empty message fails with an empty text, publishes nothing and never runs git.
            if (message.isEmpty())
                return GitOpResult::failure(QString());
            // Refresh::all because a commit moves HEAD, the status and the ahead count together.
            // -m takes message as its value even when it starts with "-".
            return worker.change({QStringLiteral("commit"), QStringLiteral("-m"), message}, Refresh::all,
                                 StartFailure::published);
        },
        whetherSucceeded(std::move(onDone)));
}

void GitService::amendCommit(const std::optional<QString>& message, Reply<bool> onDone) {
    QStringList args = {QStringLiteral("commit"), QStringLiteral("--amend")};
    // A nullopt or empty message keeps the previous commit's message through --no-edit, so git
    // opens no editor.
    if (message && !message->isEmpty())
        args << QStringLiteral("-m") << *message;
    else
        args << QStringLiteral("--no-edit");
    changeOperation({}, args, Refresh::all, whetherSucceeded(std::move(onDone)), StartFailure::published);
}

// MARK: branches

void GitService::createBranch(const QString& name, bool checkout, GitCompletion onDone) {
    operation(
        {{name, "branch name"}},
        [name, checkout](GitWork& worker) {
            if (name.isEmpty())
                return GitOpResult::failure(QStringLiteral("branch name is empty"));
            // With checkout the new branch becomes HEAD, so everything is refreshed. Without it
            // only the branch list changes.
            if (checkout)
                return worker.change(
                    {QStringLiteral("checkout"), QStringLiteral("-b"), name, QStringLiteral("--")},
                    Refresh::all);
            // Checking out a new branch works before the first commit; a branch beside it cannot.
            if (const auto refused = worker.refuseWithoutCommits(QStringLiteral("branch")))
                return *refused;
            return worker.change({QStringLiteral("branch"), endOfOptions, name}, Refresh::branches);
        },
        std::move(onDone));
}

void GitService::checkoutBranch(const QString& name, GitCompletion onDone) {
    // The trailing "--" makes git take name as a branch, never as a path.
    changeOperation({{name, "branch name"}}, {QStringLiteral("checkout"), name, QStringLiteral("--")},
                    Refresh::all, std::move(onDone));
}

void GitService::deleteBranch(const QString& name, bool force, GitCompletion onDone) {
    // -d refuses a branch that is not merged; -D deletes it anyway.
    changeOperation(
        {{name, "branch name"}},
        {QStringLiteral("branch"), force ? QStringLiteral("-D") : QStringLiteral("-d"), endOfOptions, name},
        Refresh::branches, std::move(onDone));
}

void GitService::renameBranch(const QString& from, const QString& to, GitCompletion onDone) {
    // Both names go through the texts. Refresh::all because renaming the current branch changes
    // the branch shown.
    changeOperation({{from, "branch name"}, {to, "branch name"}},
                    {QStringLiteral("branch"), QStringLiteral("-m"), endOfOptions, from, to}, Refresh::all,
                    std::move(onDone));
}

void GitService::mergeBranch(const QString& name, GitCompletion onDone) {
    // --no-edit takes git's merge message without an editor. A conflict leaves the merge in
    // progress, which the full refresh reads.
    changeOperation({{name, "branch name"}},
                    {QStringLiteral("merge"), QStringLiteral("--no-edit"), endOfOptions, name}, Refresh::all,
                    std::move(onDone));
}

void GitService::abortMerge(GitCompletion onDone) {
    changeOperation({}, {QStringLiteral("merge"), QStringLiteral("--abort")}, Refresh::all,
                    std::move(onDone));
}

void GitService::abortRebase(GitCompletion onDone) {
    changeOperation({}, {QStringLiteral("rebase"), QStringLiteral("--abort")}, Refresh::all,
                    std::move(onDone));
}

void GitService::continueRebase(GitCompletion onDone) {
    operation(
        {},
        [](GitWork& worker) {
            // Even without a repository everything is refreshed, so the shown branch and lists are
            // emptied rather than left as they were.
            if (!worker.repo()) {
                worker.doRefreshAll();
                return GitOpResult::failure(QStringLiteral("no repo open"));
            }
            // git would open an editor for each commit's message; keep the messages as they are.
            const GitOpResult result =
                worker.workMayRunGit()
                    ? worker.runChange(worker.workOptions(false) + QStringList{QStringLiteral("rebase"),
                                                                               QStringLiteral("--continue")},
                                       *worker.repo(), StartFailure::returned, std::nullopt,
                                       {{QStringLiteral("GIT_EDITOR"), QStringLiteral("true")}})
                    : GitOpResult::failure(GitWork::untrustedMessage());
            // The refresh runs whether or not the rebase succeeded: a rebase that stops again at a
            // conflict changes status and HEAD too. runChange is called directly because change
            // cannot pass the GIT_EDITOR environment. A start failure is returned without being
            // published.
            worker.doRefreshAll();
            return result;
        },
        std::move(onDone));
}

// MARK: remotes

void GitService::addRemote(const QString& name, const QString& url, GitCompletion onDone) {
    operation(
        {{name, "remote name"}},
        [name, url](GitWork& worker) {
            // The URL is not among the texts; refuseRemoteURL checks it instead, and refuse
            // publishes the message as well as returning it.
            if (const auto refused = GitArguments::refuseRemoteURL(url))
                return worker.refuse(*refused);
            return worker.change({QStringLiteral("remote"), QStringLiteral("add"), endOfOptions, name, url},
                                 Refresh::remotes);
        },
        std::move(onDone));
}

void GitService::removeRemote(const QString& name, GitCompletion onDone) {
    changeOperation({{name, "remote name"}},
                    {QStringLiteral("remote"), QStringLiteral("remove"), endOfOptions, name},
                    Refresh::remotes, std::move(onDone));
}

void GitService::setRemoteURL(const QString& name, const QString& url, GitCompletion onDone) {
    operation(
        {{name, "remote name"}},
        [name, url](GitWork& worker) {
            if (const auto refused = GitArguments::refuseRemoteURL(url))
                return worker.refuse(*refused);
            // The list shows addresses without their secrets, so an edited one comes back without
            // them: keep the stored ones for the same remote (see RemoteURL).
            QString saved = url;
            if (worker.repo()) {
                // --get-all prints one line for each stored URL of the remote, and only the first
                // is kept. If the read fails, for instance for a remote with no URL, the URL goes
                // in as given.
                const GitProcessResult stored =
                    worker.runQuestion({QStringLiteral("config"), QStringLiteral("--get-all"),
                                        QStringLiteral("remote.%1.url").arg(name)});
                if (stored.succeeded()) {
                    const QString first = QString::fromUtf8(stored.standardOutput).section(u'\n', 0, 0);
                    saved = RemoteURL::keepingStoredSecrets(url, first);
                }
            }
            return worker.change(
                {QStringLiteral("remote"), QStringLiteral("set-url"), endOfOptions, name, saved},
                Refresh::remotes);
        },
        std::move(onDone));
}

// MARK: stashes

void GitService::stashPush(const std::optional<QString>& message, bool includeUntracked,
                           GitCompletion onDone) {
    QStringList args = {QStringLiteral("stash"), QStringLiteral("push")};
    // -u stashes untracked files as well.
    if (includeUntracked)
        args << QStringLiteral("-u");
    if (message && !message->isEmpty())
        args << QStringLiteral("-m") << *message;
    operation(
        {},
        [this, args](GitWork& worker) {
            if (const auto refused = worker.refuseWithoutCommits(QStringLiteral("stash")))
                return *refused;
            // git exits 0 when there was nothing to save. Whether an entry was made shows in the
            // stash reference itself: the list read last may be out of date (a stash dropped in a
            // terminal).
            const std::optional<QByteArray> before = worker.stashTip();
            // On success, change posts a cleared error. The post below is queued after it, so "No
            // local changes to save" is what stays shown.
            const GitOpResult result = worker.change(args, Refresh::all);
            // When no stash existed, before is nullopt and a successful push creates a tip, so the
            // two differ. The repo() check covers both reads giving nullopt because no repository
            // is open.
            if (result.isSuccess() && worker.repo() && worker.stashTip() == before)
                worker.post([this] { setLastError(QStringLiteral("No local changes to save")); });
            return result;
        },
        std::move(onDone));
}

void GitService::stashPop(const QString& stash, GitCompletion onDone) {
    // pop applies the entry and removes it, so status and the stash list both change.
    changeOperation({{stash, "stash"}}, {QStringLiteral("stash"), QStringLiteral("pop"), endOfOptions, stash},
                    Refresh::all, std::move(onDone));
}

void GitService::stashApply(const QString& stash, GitCompletion onDone) {
    // apply leaves the entry in the list, so only the status is read again.
    changeOperation({{stash, "stash"}},
                    {QStringLiteral("stash"), QStringLiteral("apply"), endOfOptions, stash}, Refresh::status,
                    std::move(onDone));
}

void GitService::stashDrop(const QString& stash, GitCompletion onDone) {
    // drop changes only the stash list.
    changeOperation({{stash, "stash"}},
                    {QStringLiteral("stash"), QStringLiteral("drop"), endOfOptions, stash}, Refresh::stashes,
                    std::move(onDone));
}

// MARK: tags

void GitService::createTag(const QString& name, const std::optional<QString>& message, GitCompletion onDone) {
    QStringList args = {QStringLiteral("tag")};
    // A non-empty message makes an annotated tag; otherwise the tag is lightweight.
    if (message && !message->isEmpty())
        args << QStringLiteral("-a") << QStringLiteral("-m") << *message;
    args << endOfOptions << name;
    operation(
        {{name, "tag name"}},
        [name, args](GitWork& worker) {
            // Checked inside the job, so the failure comes back through onDone like any other.
            if (name.isEmpty())
                return GitOpResult::failure(QStringLiteral("tag name is empty"));
            // HEAD with no commit yet gives the published refusal for "tag".
            if (const auto refused = worker.refuseWithoutCommits(QStringLiteral("tag")))
                return *refused;
            return worker.change(args, Refresh::tags);
        },
        std::move(onDone));
}

void GitService::deleteTag(const QString& name, GitCompletion onDone) {
    // -d removes only the local tag; a copy already pushed stays on the remote.
    changeOperation({{name, "tag name"}}, {QStringLiteral("tag"), QStringLiteral("-d"), endOfOptions, name},
                    Refresh::tags, std::move(onDone));
}

void GitService::pushTag(const QString& name, const QString& remote, GitCompletion onDone) {
    // The full refs/tags/ name keeps a branch with the same name from being pushed instead.
    // Nothing local changes, so nothing is refreshed.
    changeOperation({{name, "tag name"}, {remote, "remote name"}},
                    {QStringLiteral("push"), endOfOptions, remote, QStringLiteral("refs/tags/") + name},
                    Refresh::none, std::move(onDone));
}
