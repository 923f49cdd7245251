// The worker side of the git service: everything here runs on its worker thread, inside the
// job that asked for it, unless it says otherwise.
#include "GitWork.h"

#include "DiffSource.h"
#include "GitArguments.h"
#include "GitHead.h"
#include "GitJobQueue.h"
#include "GitOutputParser.h"
#include "GitService.h"
#include "Services/BackgroundWork.h"
#include "Trust/FileFacts.h"
#include "Trust/RepositoryLocation.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMetaObject>

GitWork::GitWork(GitService& service, std::shared_ptr<std::atomic_bool> alive)
    : m_service(service), m_alive(std::move(alive)) {}

// MARK: any thread

void GitWork::post(std::function<void()> fn) {
    QMetaObject::invokeMethod(&m_service, std::move(fn), Qt::QueuedConnection);
}

void GitWork::publishError(const QString& message) {
    post([&service = m_service, message] { service.setLastError(message); });
}

GitOpResult GitWork::refuse(const QString& message) {
    publishError(message);
    return GitOpResult::failure(message);
}

std::optional<GitOpResult> GitWork::refuseOptionLike(const NamedTexts& texts) {
    for (const auto& [text, what] : texts) {
        if (const auto refused = GitArguments::refuseOptionLike(text, QString::fromLatin1(what)))
            return refuse(*refused);
    }
    return std::nullopt;
}

QString GitWork::untrustedMessage() {
    return QStringLiteral("git does not run in this repository until you trust it.");
}

// MARK: runners

void GitWork::checkStopped() const {
    if (GitJobQueue::currentStopped() || !m_alive->load() || BackgroundWork::ending())
        throw GitWorkStopped();
}

std::optional<QString> GitWork::run(const QStringList& args) {
    const std::optional<QByteArray> out = runForBytes(args);
    return out ? std::optional(QString::fromUtf8(*out)) : std::nullopt;
}

std::optional<QByteArray> GitWork::runForBytes(const QStringList& args) {
    if (!m_state.repo || !workMayRunGit())
        return std::nullopt;
    GitProcessResult result = GitProcess::run(workOptions(true) + args, *m_state.repo);
    checkStopped();
    if (result.succeeded())
        return std::move(result.standardOutput);
    publishError(result.failureMessage());
    return std::nullopt;
}

GitOpResult GitWork::runChange(const QStringList& args, const QString& workingFolder,
                               StartFailure startFailure, const std::optional<QByteArray>& input,
                               const GitProcess::Environment& environment) {
    const GitProcessResult result = GitProcess::run(args, workingFolder, input, environment);
    checkStopped();
    // What the change made (a nested repository taken in as a submodule, a hook written) is
    // looked at before anything of the same job reads.
    recheck();
    if (result.succeeded()) {
        post([&service = m_service] { service.setLastError(std::nullopt); });
        return GitOpResult::success();
    }
    if (!result.started && startFailure == StartFailure::returned)
        return GitOpResult::failure(result.startError);
    const QString message = result.failureMessage();
    publishError(message);
    return GitOpResult::failure(message);
}

GitOpResult GitWork::change(const QStringList& args, Refresh refreshes, StartFailure startFailure,
                            const std::optional<QByteArray>& input) {
    std::optional<GitOpResult> refused;
    if (!m_state.repo)
        refused = GitOpResult::failure(QStringLiteral("no repo open"));
    else if (!workMayRunGit())
        refused = GitOpResult::failure(untrustedMessage());
    const GitOpResult result =
        refused ? *refused : runChange(workOptions(false) + args, *m_state.repo, startFailure, input);
    // Open files learn what may have changed under them, on the main thread.
    post([&service = m_service, args] { emit service.workTreeWritten(args); });
    refresh(refreshes);
    return result;
}

GitProcessResult GitWork::runQuestion(const QStringList& args) {
    if (!workMayRunGit()) {
        GitProcessResult refused;
        refused.startError = untrustedMessage();
        return refused;
    }
    GitProcessResult result = GitProcess::run(workOptions(true) + args, *m_state.repo);
    checkStopped();
    return result;
}

// MARK: opening and trust

GitWork::Opened GitWork::openRepository(const QString& folder, const QHash<QString, bool>& answers) {
    Opened opened;
    // Our own code finds the repository; git is pinned to it and never looks for one.
    const RepositoryPrograms::RepositoryLocation found = folder.isEmpty()
                                                             ? RepositoryPrograms::RepositoryLocation()
                                                             : RepositoryPrograms::findRepository(folder);
    if (found.kind != RepositoryPrograms::RepositoryLocation::Kind::found) {
        m_state = {};
        opened.why = found.why;
        // Initialize never goes through something named ".git", a dangling link included.
        const std::optional<QString> real = RepositoryPrograms::physical(folder);
        opened.canInitialize = !folder.isEmpty() &&
                               found.kind == RepositoryPrograms::RepositoryLocation::Kind::none &&
                               (!real || !RepositoryPrograms::hasAnythingNamedGit(*real));
        return opened;
    }
    const QString root = found.root;
    // What the repository names is read here, on the worker: reading it can take a while.
    const RepositoryPrograms::Assessment programs =
        RepositoryPrograms::assess(root, m_state.repo == root ? &m_state.programs : nullptr);
    // A stop while it was read leaves the repository unread, not half read.
    checkStopped();
    m_state.repo = root;
    m_state.programs = programs;
    // The user's answer, looked up before the job was queued: known from the first job on.
    const auto answer = answers.constFind(root);
    opened.answered = answer != answers.cend();
    m_state.trusted = opened.answered && *answer;
    m_state.status.clear();
    opened.root = root;
    opened.programs = programs;
    opened.trusted = m_state.trusted;
    return opened;
}

bool GitWork::setTrusted(const QString& root, bool trusted) {
    if (m_state.repo != root)
        return false;
    m_state.trusted = trusted;
    return true;
}

bool GitWork::recheck() {
    if (!m_state.repo)
        return false;
    RepositoryPrograms::Assessment fresh = RepositoryPrograms::assess(*m_state.repo, &m_state.programs);
    checkStopped();
    const bool changed = fresh.unusual != m_state.programs.unusual;
    m_state.programs = std::move(fresh);
    if (changed)
        post([&service = m_service, root = *m_state.repo, programs = m_state.programs] {
            service.assessed(root, programs);
        });
    return workMayRunGit();
}

std::optional<GitOpResult> GitWork::refuseUntrusted() {
    if (!m_state.repo || recheck())
        return std::nullopt;
    return refuse(untrustedMessage());
}

QStringList GitWork::workOptions(bool reading) const {
    return RepositoryPrograms::options(m_state.programs, reading);
}

bool GitWork::workMayRunGit() const {
    return m_state.repo && !m_state.programs.gitDir.isEmpty() &&
           (m_state.trusted || m_state.programs.isPlain());
}

// MARK: refreshes

void GitWork::refresh(Refresh what) {
    switch (what) {
    case Refresh::all:
        doRefreshAll();
        break;
    case Refresh::status:
        doRefreshStatus();
        break;
    case Refresh::branches:
        doRefreshBranches();
        break;
    case Refresh::remotes:
        doRefreshRemotes();
        break;
    case Refresh::stashes:
        doRefreshStashes();
        break;
    case Refresh::tags:
        doRefreshTags();
        break;
    case Refresh::aheadBehindAndBranches:
        doRefreshAheadBehind();
        doRefreshBranches();
        break;
    case Refresh::none:
        break;
    }
}

void GitWork::doRefreshAll() {
    doRefreshBranch();
    doRefreshStatus();
    doRefreshAheadBehind();
    doRefreshBranches();
    doRefreshRemotes();
    doRefreshStashes();
    doRefreshTags();
}

void GitWork::doRefreshBranch() {
    // An unusual repository the user has not trusted shows no branch: git does not run there.
    if (!m_state.repo || !workMayRunGit()) {
        post([&service = m_service] { service.setBranch({}); });
        return;
    }
    // symbolic-ref also names an unborn branch, where "rev-parse --abbrev-ref HEAD" fails.
    const GitProcessResult result = runQuestion({QStringLiteral("symbolic-ref"), QStringLiteral("--short"),
                                                 QStringLiteral("-q"), QStringLiteral("HEAD")});
    QString branch;
    if (result.succeeded()) {
        branch = QString::fromUtf8(result.standardOutput).trimmed();
    } else if (result.started && !result.crashed && result.exitCode == 1 && result.standardError.isEmpty()) {
        branch = QStringLiteral("HEAD"); // detached: what "rev-parse --abbrev-ref HEAD" answers
    } else {
        publishError(result.failureMessage());
    }
    post([&service = m_service, branch] { service.setBranch(branch); });
}

void GitWork::doRefreshStatus() {
    // Read first, so that whoever follows the status sees the operation that goes with it.
    const GitOperationInProgress inProgress =
        m_state.repo ? GitHead::operationInProgress(*m_state.repo) : GitOperationInProgress();
    // Read as bytes: paths are matched by the bytes git prints, not by their lossy text.
    const std::optional<QByteArray> out =
        runForBytes({QStringLiteral("status"), QStringLiteral("--porcelain=v1"), QStringLiteral("-z")});
    m_state.status = out ? GitOutput::parseStatus(QByteArrayView(*out)) : QList<GitFileStatus>();
    post([&service = m_service, inProgress, status = m_state.status] {
        service.setInProgress(inProgress);
        service.setStatus(status);
    });
}

void GitWork::doRefreshAheadBehind() {
    const auto setCounts = [this](int ahead, int behind) {
        post([&service = m_service, ahead, behind] {
            service.setAhead(ahead);
            service.setBehind(behind);
        });
    };
    // A branch without an upstream (or a detached or unborn HEAD) is 0 and 0, not an error.
    const std::optional<QString> refs =
        run({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(HEAD)%00%(upstream)"),
             QStringLiteral("refs/heads")});
    const QString upstream = refs ? GitOutput::currentUpstream(*refs) : QString();
    if (upstream.isEmpty() || upstream.startsWith(u'-')) {
        setCounts(0, 0);
        return;
    }
    // --ignore-missing: an upstream that is gone from the remote counts as none.
    const std::optional<QString> out =
        run({QStringLiteral("rev-list"), QStringLiteral("--left-right"), QStringLiteral("--count"),
             QStringLiteral("--ignore-missing"), GitArguments::endOfOptions,
             upstream + QStringLiteral("...HEAD"), QStringLiteral("--")});
    if (!out) {
        setCounts(0, 0);
        return;
    }
    if (const auto counts = GitOutput::parseAheadBehind(*out)) {
        post([&service = m_service, counts = *counts] {
            service.setBehind(counts.behind);
            service.setAhead(counts.ahead);
        });
    }
}

void GitWork::doRefreshBranches() {
    const std::optional<QString> local =
        run({QStringLiteral("for-each-ref"),
             QStringLiteral("--format=%(refname:short)%00%(HEAD)%00%(upstream:short)"),
             QStringLiteral("refs/heads")});
    if (!local) {
        post([&service = m_service] { service.setBranches({}); });
        return;
    }
    QList<GitBranch> branches = GitOutput::parseLocalBranches(*local);
    const std::optional<QString> remote =
        run({QStringLiteral("for-each-ref"), QStringLiteral("--format=%(refname)"),
             QStringLiteral("refs/remotes")});
    if (remote)
        branches.append(GitOutput::parseRemoteBranches(*remote));
    post([&service = m_service, branches] { service.setBranches(branches); });
}

void GitWork::doRefreshRemotes() {
    const std::optional<QString> out = run({QStringLiteral("remote"), QStringLiteral("-v")});
    post([&service = m_service, remotes = out ? GitOutput::parseRemotes(*out) : QList<GitRemote>()] {
        service.setRemotes(remotes);
    });
}

void GitWork::doRefreshStashes() {
    const std::optional<QString> out =
        run({QStringLiteral("stash"), QStringLiteral("list"), QStringLiteral("--pretty=format:%gd%x1f%s")});
    post([&service = m_service, stashes = out ? GitOutput::parseStashes(*out) : QList<GitStash>()] {
        service.setStashes(stashes);
    });
}

void GitWork::doRefreshTags() {
    const std::optional<QString> out =
        run({QStringLiteral("for-each-ref"),
             QStringLiteral("--format=%(refname:short)%00%(objecttype)%00%(*objectname)%00%(objectname)%00%("
                            "contents:subject)"),
             QStringLiteral("refs/tags")});
    post([&service = m_service, tags = out ? GitOutput::parseTags(*out) : QList<GitTag>()] {
        service.setTags(tags);
    });
}

// MARK: paths

std::optional<QByteArray> GitWork::pathspecInput(const QStringList& paths, QString* ambiguous) const {
    QByteArray input;
    for (const QString& path : paths) {
        // The bytes git printed for this path: a name that is not UTF-8 has no exact text.
        std::optional<QByteArray> bytes;
        for (const GitFileStatus& entry : m_state.status) {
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

GitOpResult GitWork::changePaths(const QStringList& command, const QStringList& paths) {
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

std::optional<QString> GitWork::locateUntracked(const QString& path) {
    if (!m_state.repo)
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
    const QString root = QFileInfo(*m_state.repo).canonicalFilePath();
    const bool inside = !relative.isEmpty() && !folder.isEmpty() && !root.isEmpty() &&
                        (folder == root || folder.startsWith(root == u"/" ? root : root + u'/')) &&
                        !relative.split(u'/').contains(QStringLiteral(".."));
    if (!inside) {
        refuse(QStringLiteral("\u201C%1\u201D is not inside this folder, so it was not moved.").arg(path));
        return std::nullopt;
    }
    return folder + u'/' + QFileInfo(file).fileName();
}

// MARK: commits and stashes

std::optional<GitOpResult> GitWork::refuseWithoutCommits(const QString& what) {
    if (!m_state.repo)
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

std::optional<QByteArray> GitWork::stashTip() {
    if (!m_state.repo)
        return std::nullopt;
    const GitProcessResult result = runQuestion({QStringLiteral("rev-parse"), QStringLiteral("-q"),
                                                 QStringLiteral("--verify"), QStringLiteral("refs/stash")});
    return result.succeeded() ? std::optional(result.standardOutput.trimmed()) : std::nullopt;
}
