// What the user types is theirs: an action clears a field only when it still holds exactly
// what the action used, and an action whose git still runs cannot be started again.
#include "Eventually.h"
#include "ScmFixture.h"
#include "Views/SourceControl/BranchesTab.h"
#include "Views/SourceControl/RemotesTab.h"
#include "Views/SourceControl/StashesTab.h"
#include "Views/SourceControl/TagsTab.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>

using namespace scm;

namespace {

// A hook that waits until the test opens its gate, noting each time it runs; the repository
// is the test's own, so it is trusted to run it.
struct GatedHook {
    QString gate;
    QString ran;
    GatedHook(const Repo& repo, const QString& hook) {
        const QString folder = newFolder("gate-" + hook);
        gate = folder + "/open";
        ran = folder + "/ran";
        QDir().mkpath(repo.path() + "/.git/hooks");
        repo.write(".git/hooks/" + hook, QStringLiteral("#!/bin/sh\necho x >> '%1'\n"
                                                        "while [ ! -e '%2' ]; do sleep 0.02; done\n")
                                             .arg(ran, gate)
                                             .toUtf8());
        const QString path = repo.path() + "/.git/hooks/" + hook;
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
    }
    bool running() const { return QFileInfo::exists(ran); }
    int runs() const {
        QFile file(ran);
        return file.open(QIODevice::ReadOnly) ? int(file.readAll().count('\n')) : 0;
    }
    void open() const {
        QFile file(gate);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
};

TEST(TypingKept, textTypedDuringACommitStaysAndASecondCommitStartsNothing) {
    Repo repo("slow-commit");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    const GatedHook hook(repo, "pre-commit");
    repo.write("a.txt", "changed\n");
    repo.git({"add", "a.txt"});
    Panel p(repo.path());
    gitwait::setTrusted(p.git(), true);
    gitwait::refreshAll(p.git());
    ChangesTab* tab = p.changes();
    ASSERT_NE(tab, nullptr);

    tab->messageField()->setFocus();
    QTest::keyClicks(tab->messageField(), "Change a");
    ASSERT_TRUE(tab->commitButton()->isEnabled());
    QTest::mouseClick(tab->commitButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY(hook.running());
    // While it runs: no second commit, by the button or by a call.
    EXPECT_FALSE(tab->commitButton()->isEnabled());
    QTest::mouseClick(tab->commitButton(), Qt::LeftButton);
    tab->commit();
    QTest::keyClicks(tab->messageField(), " and b");
    hook.open();
    settlePanelGit();

    EXPECT_EQ(repo.text({"rev-list", "--count", "HEAD"}), "2");
    EXPECT_EQ(repo.text({"log", "-1", "--format=%s"}), "Change a");
    EXPECT_EQ(hook.runs(), 1);
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_EQ(tab->messageField()->toPlainText(), "Change a and b");
    EXPECT_EQ(p.view->commitMessage(), "Change a and b");
}

TEST(TypingKept, aSecondStageAllDuringTheFirstStartsNothing) {
    Repo repo("slow-stage");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    const GatedHook hook(repo, "post-index-change");
    repo.write("a.txt", "changed\n");
    Panel p(repo.path());
    gitwait::setTrusted(p.git(), true);
    gitwait::refreshAll(p.git());
    ChangesTab* tab = p.changes();
    ASSERT_NE(tab, nullptr);
    ASSERT_TRUE(tab->stageAllButton()->isEnabled());
    QTest::mouseClick(tab->stageAllButton(), Qt::LeftButton);
    ASSERT_EVENTUALLY(hook.running());
    EXPECT_FALSE(tab->stageAllButton()->isEnabled());
    QTest::mouseClick(tab->stageAllButton(), Qt::LeftButton);
    tab->stageAll();
    hook.open();
    settlePanelGit();
    EXPECT_EQ(repo.text({"diff", "--cached", "--name-only"}), "a.txt");
    EXPECT_EQ(hook.runs(), 1);
}

// A form field is cleared after its action only when it still holds what the action used:
// text typed over while git ran stays, a field left alone is cleared, and a refused action
// keeps everything.
struct FormCase {
    const char* name;
    SourceControlTab tab;
    const char* hook; // a hook the action's git runs, gated by the test
    std::function<QLineEdit*(QWidget*)> field;
    std::function<QLineEdit*(QWidget*)> other; // a second field of the form left alone, or none
    std::function<QPushButton*(QWidget*)> button;
    QString used;
    QString refused; // a text the action refuses
};

template <typename Tab> Tab* as(QWidget* w) {
    return qobject_cast<Tab*>(w);
}

const FormCase formCases[] = {
    {"branch", SourceControlTab::branches, "reference-transaction",
     [](QWidget* w) { return as<BranchesTab>(w)->nameField(); }, nullptr,
     [](QWidget* w) { return as<BranchesTab>(w)->createButton(); }, "topic", "-topic"},
    {"tag", SourceControlTab::tags, "reference-transaction",
     [](QWidget* w) { return as<TagsTab>(w)->nameField(); },
     [](QWidget* w) { return as<TagsTab>(w)->annotationField(); },
     [](QWidget* w) { return as<TagsTab>(w)->createButton(); }, "v1", "-v1"},
    {"stash", SourceControlTab::stashes, "reference-transaction",
     [](QWidget* w) { return as<StashesTab>(w)->messageField(); }, nullptr,
     [](QWidget* w) { return as<StashesTab>(w)->stashButton(); }, "kept", ""},
    {"remote", SourceControlTab::remotes, "reference-transaction",
     [](QWidget* w) { return as<RemotesTab>(w)->nameField(); },
     [](QWidget* w) { return as<RemotesTab>(w)->urlField(); },
     [](QWidget* w) { return as<RemotesTab>(w)->addButton(); }, "upstream", "-upstream"},
};

class FormTyping : public testing::TestWithParam<FormCase> {};

TEST_P(FormTyping, keepsWhatWasTypedSinceAndWhatWasRefused) {
    const FormCase& c = GetParam();
    Repo repo("form");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    repo.write("a.txt", "changed\n");
    const GatedHook hook(repo, c.hook);
    Panel p(repo.path());
    gitwait::setTrusted(p.git(), true);
    p.view->selectTab(c.tab);
    QWidget* tab = p.view->tabContent();
    ASSERT_NE(tab, nullptr);
    QLineEdit* field = c.field(tab);
    QLineEdit* other = c.other ? c.other(tab) : nullptr;
    QPushButton* button = c.button(tab);
    const QString otherText = "https://example.invalid/r.git";

    // Refused before git runs: nothing typed is lost.
    if (!c.refused.isEmpty()) {
        field->setText(c.refused);
        if (other)
            other->setText(otherText);
        QTest::mouseClick(button, Qt::LeftButton);
        settlePanelGit();
        EXPECT_TRUE(p.git().lastError().has_value());
        EXPECT_EQ(field->text(), c.refused);
        if (other)
            EXPECT_EQ(other->text(), otherText);
    }

    // Typed over while git runs: that field keeps the new text, the one left alone is cleared.
    field->setText(c.used);
    if (other)
        other->setText(otherText);
    QTest::mouseClick(button, Qt::LeftButton);
    if (c.tab == SourceControlTab::remotes) {
        // Adding a remote writes no reference: nothing to wait in.
        field->setText(c.used + "2");
    } else {
        ASSERT_EVENTUALLY(hook.running());
        EXPECT_FALSE(button->isEnabled());
        QTest::mouseClick(button, Qt::LeftButton); // starts nothing while the first runs
        field->setText(c.used + "2");
        hook.open();
    }
    settlePanelGit();
    EXPECT_EQ(p.git().lastError(), std::nullopt);
    EXPECT_EQ(field->text(), c.used + "2");
    if (other)
        EXPECT_EQ(other->text(), "");
    if (c.tab != SourceControlTab::remotes)
        hook.open();
}

INSTANTIATE_TEST_SUITE_P(Forms, FormTyping, testing::ValuesIn(formCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
