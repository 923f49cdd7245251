#include "GitWaiting.h"

#include <QTest>
#include <gtest/gtest.h>

namespace gitwait {

bool until(const std::function<bool()>& done) {
    // A bound, so a test whose git never answers fails instead of hanging.
    if (QTest::qWaitFor(done, 120000))
        return true;
    ADD_FAILURE() << "git did not answer";
    return false;
}

void settle(GitService& git) {
    until([&git] { return git.isIdle() && !git.isBusy(); });
    // What the last work posted runs before its end is seen; one more turn for good measure.
    QCoreApplication::sendPostedEvents();
}

bool open(GitService& git, const QString& folder) {
    return result<bool>([&](std::function<void(bool)> done) { git.open(folder, done); });
}

GitOpResult initRepo(GitService& git, const QString& folder, const QString& branch) {
    auto got = std::make_shared<std::optional<GitOpResult>>();
    git.initRepo(folder, branch, [got](const GitOpResult& r) { *got = r; });
    until([got] { return got->has_value(); });
    return got->value_or(GitOpResult::failure(QStringLiteral("no answer")));
}

void setTrusted(GitService& git, bool trusted) {
    result<bool>([&](std::function<void(bool)> done) { git.setTrusted(trusted, [done] { done(true); }); });
}

void refreshAll(GitService& git) {
    result<bool>([&](std::function<void(bool)> done) { git.refreshAll([done] { done(true); }); });
}

} // namespace gitwait
