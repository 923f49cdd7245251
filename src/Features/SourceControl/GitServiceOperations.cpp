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
    if (!onDone)
        return {};
    return [onDone = std::move(onDone)](const GitOpResult&) { onDone(); };
}

// The completion of an operation whose caller only asks whether it succeeded.
GitCompletion whetherSucceeded(GitService::Reply<bool> onDone) {
    if (!onDone)
        return {};
    return [onDone = std::move(onDone)](const GitOpResult& result) { onDone(result.isSuccess()); };
}

} // namespace

// MARK: operations

std::optional<GitOpResult> GitService::refuseOptionLike(const NamedTexts& texts) {
    for (const auto& [text, what] : texts) {
        if (const auto refused = GitArguments::refuseOptionLike(text, QString::fromLatin1(what)))
            return refuse(*refused);
    }
    return std::nullopt;
}

void GitService::changeOperation(const NamedTexts& texts, const QStringList& args, Refresh refreshes,
                                 GitCompletion onDone, StartFailure startFailure) {
    operation(
        texts, [this, args, refreshes, startFailure] { return change(args, refreshes, startFailure); },
        std::move(onDone));
}

void GitService::filesOperation(std::function<void()> work, Done onDone) {
    operation(
        {},
        [this, work = std::move(work)] {
            work();
            doRefreshStatus();
            return GitOpResult::success();
        },
        whenDone(std::move(onDone)), Refresh::status);
}

// MARK: files

bool GitService::namesFileWithoutText(const QString& path) const {
    const QByteArray text = path.toUtf8();
    return std::any_of(m_status.cbegin(), m_status.cend(), [&](const GitFileStatus& entry) {
        return entry.path == path && entry.pathBytes != text;
    });
}

std::optional<QByteArray> GitService::pathspecInput(const QStringList& paths, QString* ambiguous) const {
    QByteArray input;
    for (const QString& path : paths) {
        // The bytes git printed for this path: a name that is not UTF-8 has no exact text.
        std::optional<QByteArray> bytes;
        for (const GitFileStatus& entry : m_work.status) {
            if (entry.path != path || bytes == entry.pathBytes)
                continue;
            if (bytes) {
                *ambiguous = path;
                return std::nullopt;
            }
            bytes = entry.pathBytes;
        }
        input += bytes.value_or(path.toUtf8());
        input += '\0';
    }
    return input;
}

GitOpResult GitService::changePaths(const QStringList& command, const QStringList& paths) {
    // The paths go to git's standard input as bytes, so each names the file git listed.
    QString ambiguous;
    const std::optional<QByteArray> input = pathspecInput(paths, &ambiguous);
    if (!input)
        return refuse(QStringLiteral("\u201C%1\u201D names more than one file here (a name that is not "
                                     "UTF-8 looks like another), so nothing was done.")
                          .arg(ambiguous));
    return change(QStringList{GitArguments::literalPathspecs} + command +
                      // "--" ends the revisions: without it "reset HEAD" fails on a branch with no commits.
                      QStringList{QStringLiteral("--pathspec-from-file=-"),
                                  QStringLiteral("--pathspec-file-nul"), QStringLiteral("--")},
                  Refresh::none, StartFailure::published, input);
}

void GitService::stage(const QStringList& paths, Done onDone) {
    filesOperation(
        [this, paths] {
            // An empty list would stage nothing; keep git from being asked at all.
            if (!paths.isEmpty())
                changePaths({QStringLiteral("add")}, paths);
        },
        std::move(onDone));
}

void GitService::unstage(const QStringList& paths, Done onDone) {
    filesOperation(
        [this, paths] {
            // An empty path list would make "reset" unstage every file.
            if (!paths.isEmpty()) {
                QStringList all = paths;
                // A staged rename is unstaged whole only when the path it came from is reset too.
                for (const GitFileStatus& entry : m_work.status) {
                    if (entry.staged == GitFileChange::renamed && entry.originalPath &&
                        paths.contains(entry.path) && !all.contains(*entry.originalPath))
                        all.append(*entry.originalPath);
                }
                changePaths({QStringLiteral("reset"), QStringLiteral("HEAD")}, all);
            }
        },
        std::move(onDone));
}

void GitService::stageAll(Done onDone) {
    changeOperation({}, {QStringLiteral("add"), QStringLiteral("-A")}, Refresh::status,
                    whenDone(std::move(onDone)), StartFailure::published);
}

void GitService::discardChanges(const QStringList& paths, Done onDone) {
    filesOperation(
        [this, paths] {
            if (!paths.isEmpty())
                changePaths({QStringLiteral("checkout")}, paths);
        },
        std::move(onDone));
}

void GitService::applyPartialPatch(const QString& patch, bool reverse, GitCompletion onDone) {
    operation(
        {},
        [this, patch, reverse] {
            if (!m_work.repo)
                return GitOpResult::failure(QStringLiteral("no repo open"));
            QStringList args = {QStringLiteral("apply"), QStringLiteral("--cached"),
                                QStringLiteral("--whitespace=nowarn"), QStringLiteral("--unidiff-zero")};
            if (reverse)
                args << QStringLiteral("--reverse");
            args << QStringLiteral("-");
            if (!workMayRunGit())
                return GitOpResult::failure(untrustedMessage(*m_work.programs.cannotTurnOff));
            const GitProcessResult process =
                GitProcess::run(workOptions(false) + args, *m_work.repo, patch.toUtf8());
            checkStopped();
            if (process.succeeded()) {
                post([this] { setLastError(std::nullopt); });
                doRefreshStatus();
                return GitOpResult::success();
            }
            if (!process.started)
                return GitOpResult::failure(process.startError);
            const QString message = GitOutput::applyFailureMessage(process.standardError, process.exitCode);
            publishError(message);
            return GitOpResult::failure(message);
        },
        std::move(onDone));
}

void GitService::untrackedFileLocation(const QString& path, Reply<std::optional<QString>> onDone) {
    ask<std::optional<QString>>([this, path] { return locateUntracked(path); }, std::move(onDone));
}

std::optional<QString> GitService::locateUntracked(const QString& path) {
    if (!m_work.repo)
        return std::nullopt;
    if (refuseUntrusted())
        return std::nullopt;
    // git lists paths from the top of the work tree, which core.worktree can put elsewhere.
    const GitProcessResult top =
        runQuestion({QStringLiteral("rev-parse"), QStringLiteral("--show-toplevel")});
    if (!top.succeeded()) {
        publishError(top.failureMessage());
        return std::nullopt;
    }
    QString relative = path;
    while (relative.endsWith(u'/')) // an untracked folder is listed as "dir/"
        relative.chop(1);
    const QString workTree = QString::fromUtf8(top.standardOutput).chopped(1); // its line break
    const QString file = workTree + u'/' + relative;
    // The folder it is in, with links resolved; the file itself may be a link, which is what moves.
    const QString folder = QFileInfo(QFileInfo(file).path()).canonicalFilePath();
    const QString root = QFileInfo(*m_work.repo).canonicalFilePath();
    const bool inside = !relative.isEmpty() && !folder.isEmpty() && !root.isEmpty() &&
                        (folder == root || folder.startsWith(root == u"/" ? root : root + u'/')) &&
                        !relative.split(u'/').contains(QStringLiteral(".."));
    if (!inside) {
        refuse(QStringLiteral("\u201C%1\u201D is not inside this folder, so it was not moved.").arg(path));
        return std::nullopt;
    }
    return folder + u'/' + QFileInfo(file).fileName();
}

// MARK: commits

std::optional<GitOpResult> GitService::refuseWithoutCommits(const QString& what) {
    if (!m_work.repo)
        return std::nullopt;
    const GitProcessResult head = runQuestion({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                               QStringLiteral("--verify"), QStringLiteral("HEAD")});
    // Exit 1 without a message: HEAD names a branch that has no commit yet.
    if (!head.started || head.crashed || head.exitCode != 1)
        return std::nullopt;
    static const QHash<QString, QString> refusals = {
        {QStringLiteral("stash"), QStringLiteral("Nothing can be stashed before the first commit.")},
        {QStringLiteral("branch"),
         QStringLiteral("A branch needs a commit to start from: make the first commit, or create the branch "
                        "with checkout.")},
        {QStringLiteral("tag"), QStringLiteral("There is no commit to tag yet: make the first commit.")},
    };
    return refuse(refusals.value(what));
}

void GitService::commit(const QString& message, Reply<bool> onDone) {
    operation(
        {},
        [this, message] {
            if (message.isEmpty())
                return GitOpResult::failure(QString());
            return change({QStringLiteral("commit"), QStringLiteral("-m"), message}, Refresh::all,
                          StartFailure::published);
        },
        whetherSucceeded(std::move(onDone)));
}

void GitService::amendCommit(const std::optional<QString>& message, Reply<bool> onDone) {
    QStringList args = {QStringLiteral("commit"), QStringLiteral("--amend")};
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
        [this, name, checkout] {
            if (name.isEmpty())
                return GitOpResult::failure(QStringLiteral("branch name is empty"));
            if (checkout)
                return change({QStringLiteral("checkout"), QStringLiteral("-b"), name, QStringLiteral("--")},
                              Refresh::all);
            // Checking out a new branch works before the first commit; a branch beside it cannot.
            if (const auto refused = refuseWithoutCommits(QStringLiteral("branch")))
                return *refused;
            return change({QStringLiteral("branch"), endOfOptions, name}, Refresh::branches);
        },
        std::move(onDone));
}

void GitService::checkoutBranch(const QString& name, GitCompletion onDone) {
    changeOperation({{name, "branch name"}}, {QStringLiteral("checkout"), name, QStringLiteral("--")},
                    Refresh::all, std::move(onDone));
}

void GitService::deleteBranch(const QString& name, bool force, GitCompletion onDone) {
    changeOperation(
        {{name, "branch name"}},
        {QStringLiteral("branch"), force ? QStringLiteral("-D") : QStringLiteral("-d"), endOfOptions, name},
        Refresh::branches, std::move(onDone));
}

void GitService::renameBranch(const QString& from, const QString& to, GitCompletion onDone) {
    changeOperation({{from, "branch name"}, {to, "branch name"}},
                    {QStringLiteral("branch"), QStringLiteral("-m"), endOfOptions, from, to}, Refresh::all,
                    std::move(onDone));
}

void GitService::mergeBranch(const QString& name, GitCompletion onDone) {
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
        [this] {
            if (!m_work.repo) {
                doRefreshAll();
                return GitOpResult::failure(QStringLiteral("no repo open"));
            }
            // git would open an editor for each commit's message; keep the messages as they are.
            const GitOpResult result =
                workMayRunGit() ? runChange(workOptions(false) + QStringList{QStringLiteral("rebase"),
                                                                             QStringLiteral("--continue")},
                                            *m_work.repo, StartFailure::returned, std::nullopt,
                                            {{QStringLiteral("GIT_EDITOR"), QStringLiteral("true")}})
                                : GitOpResult::failure(untrustedMessage(*m_work.programs.cannotTurnOff));
            doRefreshAll();
            return result;
        },
        std::move(onDone));
}

// MARK: remotes

void GitService::addRemote(const QString& name, const QString& url, GitCompletion onDone) {
    operation(
        {{name, "remote name"}},
        [this, name, url] {
            if (const auto refused = GitArguments::refuseRemoteURL(url))
                return refuse(*refused);
            return change({QStringLiteral("remote"), QStringLiteral("add"), endOfOptions, name, url},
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
        [this, name, url] {
            if (const auto refused = GitArguments::refuseRemoteURL(url))
                return refuse(*refused);
            // The list shows addresses without their secrets, so an edited one comes back without
            // them: keep the stored ones for the same remote (see RemoteURL).
            QString saved = url;
            if (m_work.repo) {
                const GitProcessResult stored =
                    runQuestion({QStringLiteral("config"), QStringLiteral("--get-all"),
                                 QStringLiteral("remote.%1.url").arg(name)});
                if (stored.succeeded()) {
                    const QString first = QString::fromUtf8(stored.standardOutput).section(u'\n', 0, 0);
                    saved = RemoteURL::keepingStoredSecrets(url, first);
                }
            }
            return change({QStringLiteral("remote"), QStringLiteral("set-url"), endOfOptions, name, saved},
                          Refresh::remotes);
        },
        std::move(onDone));
}

// MARK: stashes

std::optional<QByteArray> GitService::stashTip() {
    if (!m_work.repo)
        return std::nullopt;
    const GitProcessResult result = runQuestion({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                                 QStringLiteral("--verify"), QStringLiteral("refs/stash")});
    return result.succeeded() ? std::optional(result.standardOutput.trimmed()) : std::nullopt;
}

void GitService::stashPush(const std::optional<QString>& message, bool includeUntracked,
                           GitCompletion onDone) {
    QStringList args = {QStringLiteral("stash"), QStringLiteral("push")};
    if (includeUntracked)
        args << QStringLiteral("-u");
    if (message && !message->isEmpty())
        args << QStringLiteral("-m") << *message;
    operation(
        {},
        [this, args] {
            if (const auto refused = refuseWithoutCommits(QStringLiteral("stash")))
                return *refused;
            // git exits 0 when there was nothing to save. Whether an entry was made shows in the
            // stash reference itself: the list read last may be out of date (a stash dropped in a
            // terminal).
            const std::optional<QByteArray> before = stashTip();
            const GitOpResult result = change(args, Refresh::all);
            if (result.isSuccess() && m_work.repo && stashTip() == before)
                post([this] { setLastError(QStringLiteral("No local changes to save")); });
            return result;
        },
        std::move(onDone));
}

void GitService::stashPop(const QString& stash, GitCompletion onDone) {
    changeOperation({{stash, "stash"}}, {QStringLiteral("stash"), QStringLiteral("pop"), endOfOptions, stash},
                    Refresh::all, std::move(onDone));
}

void GitService::stashApply(const QString& stash, GitCompletion onDone) {
    changeOperation({{stash, "stash"}},
                    {QStringLiteral("stash"), QStringLiteral("apply"), endOfOptions, stash}, Refresh::status,
                    std::move(onDone));
}

void GitService::stashDrop(const QString& stash, GitCompletion onDone) {
    changeOperation({{stash, "stash"}},
                    {QStringLiteral("stash"), QStringLiteral("drop"), endOfOptions, stash}, Refresh::stashes,
                    std::move(onDone));
}

// MARK: tags

void GitService::createTag(const QString& name, const std::optional<QString>& message, GitCompletion onDone) {
    QStringList args = {QStringLiteral("tag")};
    if (message && !message->isEmpty())
        args << QStringLiteral("-a") << QStringLiteral("-m") << *message;
    args << endOfOptions << name;
    operation(
        {{name, "tag name"}},
        [this, name, args] {
            if (name.isEmpty())
                return GitOpResult::failure(QStringLiteral("tag name is empty"));
            if (const auto refused = refuseWithoutCommits(QStringLiteral("tag")))
                return *refused;
            return change(args, Refresh::tags);
        },
        std::move(onDone));
}

void GitService::deleteTag(const QString& name, GitCompletion onDone) {
    changeOperation({{name, "tag name"}}, {QStringLiteral("tag"), QStringLiteral("-d"), endOfOptions, name},
                    Refresh::tags, std::move(onDone));
}

void GitService::pushTag(const QString& name, const QString& remote, GitCompletion onDone) {
    changeOperation({{name, "tag name"}, {remote, "remote name"}},
                    {QStringLiteral("push"), endOfOptions, remote, QStringLiteral("refs/tags/") + name},
                    Refresh::none, std::move(onDone));
}
