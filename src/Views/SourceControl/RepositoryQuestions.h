#pragma once

#include <QString>
#include <functional>
#include <memory>

class GitService;
class QWidget;
class SourceControlDialogs;
struct Confirmation;
struct ConfirmationRequest;

// Which repository an action or a question belongs to: the one open when it was made. It
// holds while that repository stays open; once another folder's repository (or none) has been
// opened it never holds again, even when the first one comes back.
class RepositoryStamp {
public:
    explicit RepositoryStamp(GitService& git);
    bool holds() const;

private:
    struct Watch;
    std::shared_ptr<Watch> m_watch;
};

// The panel's questions, each about the repository open when it is asked. Opening another
// repository while one is open closes it unanswered: its answer is Cancel, so nothing asked
// in one repository ever runs in another.
namespace RepositoryQuestions {

bool confirm(GitService& git, SourceControlDialogs& dialogs, const Confirmation& confirmation,
             QWidget* parent);
// The chosen button's index; -1 when the question was closed by opening another repository.
int ask(GitService& git, SourceControlDialogs& dialogs, const ConfirmationRequest& request, QWidget* parent);
// `action`, to run later, only while the repository open now stays open.
std::function<void()> bound(GitService& git, std::function<void()> action);

} // namespace RepositoryQuestions
