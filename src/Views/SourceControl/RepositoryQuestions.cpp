/*
 * Ties each question and deferred action to the repository open when it began. A RepositoryStamp
 * records the service and its current repoURL in a shared Watch, which flips `switched` on the
 * first repositoryChanged. askHere checks the stamp, closes open questions through the dialogs on
 * any switch while one is shown, and checks the stamp again once the question returns. bound wraps
 * an action so that it does nothing once the stamp stops holding.
 */
#include "RepositoryQuestions.h"

#include "SourceControlDialogs.h"

#include "Features/SourceControl/GitService.h"

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <optional>

// A QObject, so that it can be the context of the repositoryChanged connection; that connection
// ends when the last stamp sharing this Watch goes. `switched` never returns to false.
struct RepositoryStamp::Watch : QObject {
    QPointer<GitService> git;
    std::optional<QString> repository;
    bool switched = false;
};

RepositoryStamp::RepositoryStamp(GitService& git) : m_watch(std::make_shared<Watch>()) {
    m_watch->git = &git;
    m_watch->repository = git.repoURL();
    Watch* watch = m_watch.get();
    QObject::connect(&git, &GitService::repositoryChanged, watch, [watch] { watch->switched = true; });
}

// Holds only while the service still exists, no switch has been seen, a repository was recorded,
// and the service still reports that same one.
bool RepositoryStamp::holds() const {
    return m_watch->git && !m_watch->switched && m_watch->repository.has_value() &&
           m_watch->git->repoURL() == m_watch->repository;
}

namespace RepositoryQuestions {
namespace {

// Runs `question` (which shows a modal question) while the repository open now stays open:
// a switch closes the question, and then the answer is `cancelled`.
template <typename T>
T askHere(GitService& git, SourceControlDialogs& dialogs, const std::function<T()>& question, T cancelled) {
    const RepositoryStamp stamp(git);
    if (!stamp.holds())
        return cancelled;
    // Lives only for this one question: once it is destroyed on return, later switches no longer
    // close questions through this call.
    QObject closer;
    QObject::connect(&git, &GitService::repositoryChanged, &closer, [&dialogs] { dialogs.closeQuestions(); });
    const T answer = question();
    // Checked again because the user may answer in the moment a switch happens; the answer is then
    // dropped for `cancelled`.
    return stamp.holds() ? answer : cancelled;
}

} // namespace

bool confirm(GitService& git, SourceControlDialogs& dialogs, const Confirmation& confirmation,
             QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return askHere<bool>(
        git, dialogs, [&] { return dialogs.confirm(confirmation, owner); }, false);
}

int ask(GitService& git, SourceControlDialogs& dialogs, const ConfirmationRequest& request, QWidget* parent) {
    QPointer<QWidget> owner(parent);
    return askHere<int>(
        git, dialogs, [&] { return dialogs.ask(request, owner); }, -1);
}

// The stamp is made now and copied into the closure, and every copy shares its Watch. A null
// `action` is skipped too.
std::function<void()> bound(GitService& git, std::function<void()> action) {
    return [stamp = RepositoryStamp(git), action = std::move(action)] {
        if (stamp.holds() && action)
            action();
    };
}

} // namespace RepositoryQuestions
