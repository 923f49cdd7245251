/*
 * Builds the Changes tab: a commit composer, the file status list or a "Working tree clean" note,
 * and a conflict bar at the bottom. syncStatus copies GitService's status, in-progress operation
 * and read-only state into the widgets; it runs at construction and on status, in-progress and
 * trust changes, and records a RepositoryStamp of the repository the list was filled from. Row
 * actions, Stage All, Commit and Discard call into GitService. The asynchronous calls capture a
 * QPointer, so nothing touches a tab that is destroyed before git answers, and m_committing and
 * m_stagingAll keep a second press from starting another run.
 */
#include "ChangesTab.h"

#include "CommitMessageEdit.h"
#include "FileStatusListModel.h"
#include "FileStatusRow.h"
#include "PanelStyle.h"
#include "RepositoryQuestions.h"
#include "SourceControlDialogs.h"

#include "Features/SourceControl/GitService.h"
#include "Features/SourceControl/SourceControlRules.h"
#include "Style/Divider.h"
#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/ProminentButton.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"

#include <QCheckBox>
#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

// The dialogs are held by reference and must outlive the tab; onClickDiff may be empty.
ChangesTab::ChangesTab(GitService& git, TextBinding commitMessage,
                       std::function<void(const QString&, bool)> onClickDiff, SourceControlDialogs& dialogs,
                       QWidget* parent)
    : QWidget(parent), m_git(git), m_commitMessage(std::move(commitMessage)),
      m_onClickDiff(std::move(onClickDiff)), m_dialogs(dialogs) {
    setObjectName(QStringLiteral("changesTab"));

    m_model = new FileStatusListModel(this);
    m_rows = new FileStatusRow(this);
    // Passes on the path and whether the staged side was clicked; an empty callback turns clicks
    // into nothing.
    m_rows->setOnClickDiff([this](const QString& path, bool staged) {
        if (m_onClickDiff)
            m_onClickDiff(path, staged);
    });
    m_rows->setOnAction([this](FileStatusRow::Action action, const QString& path) {
        // A row of a list the repository before showed names no file of this one.
        if (!m_shown.holds())
            return;
        switch (action) {
        case FileStatusRow::Action::stage:
            // Each row action works on just its own path.
            m_git.stage({path});
            break;
        case FileStatusRow::Action::unstage:
            m_git.unstage({path});
            break;
        case FileStatusRow::Action::discard:
            discard(path);
            break;
        }
    });

    m_list = PanelStyle::rowList(QStringLiteral("fileList"), m_model, m_rows, this);

    m_clean = PanelStyle::emptyListText(QStringLiteral("Working tree clean"), this);
    m_clean->setObjectName(QStringLiteral("workingTreeClean"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeComposer());
    layout->addWidget(Divider::line(this));
    // Pinned to the top left, so the note does not stretch with the tab.
    layout->addWidget(m_clean, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_list, 1);
    layout->addStretch(0); // takes the room while the list is hidden
    m_conflictDivider = Divider::line(this);
    layout->addWidget(m_conflictDivider);
    layout->addWidget(makeConflictBar());

    // All three signals resync everything, since status, the operation in progress and trust all
    // feed the list, the conflict bar and the Commit button.
    connect(&m_git, &GitService::statusChanged, this, &ChangesTab::syncStatus);
    connect(&m_git, &GitService::inProgressChanged, this, &ChangesTab::syncStatus);
    connect(&m_git, &GitService::trustChanged, this, &ChangesTab::syncStatus);
    syncStatus();
}

QWidget* ChangesTab::makeComposer() {
    auto* composer = new QWidget(this);
    m_message = new CommitMessageEdit(composer);
    m_message->setObjectName(QStringLiteral("commitMessage"));
    // The text is set before textChanged is connected, so loading it does not write it back
    // through the binding.
    m_message->setPlainText(m_commitMessage.get ? m_commitMessage.get() : QString());
    connect(m_message, &QPlainTextEdit::textChanged, this, [this] {
        if (m_commitMessage.set)
            m_commitMessage.set(m_message->toPlainText());
        syncCommitButton();
    });

    m_commit = new SmallButton(QStringLiteral("Commit"), composer);
    m_commit->setObjectName(QStringLiteral("commitButton"));
    Symbols::apply(m_commit, QStringLiteral("checkmark.circle.fill"));
    ProminentButton::apply(m_commit);
    connect(m_commit, &QPushButton::clicked, this, &ChangesTab::commit);

    m_amend = new QCheckBox(QStringLiteral("Amend last"), composer);
    m_amend->setObjectName(QStringLiteral("amendLast"));
    m_amend->setFont(Fonts::system(11));
    // The label follows the box, and canCommit is given the amend flag, so the button can change
    // state too.
    connect(m_amend, &QCheckBox::toggled, this, [this](bool on) {
        m_commit->setText(on ? QStringLiteral("Amend") : QStringLiteral("Commit"));
        syncCommitButton();
    });

    m_stageAll = new SmallButton(QStringLiteral("Stage All"), composer);
    m_stageAll->setObjectName(QStringLiteral("stageAll"));
    connect(m_stageAll, &QPushButton::clicked, this, &ChangesTab::stageAll);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_commit);
    buttons->addWidget(m_amend);
    buttons->addStretch(1);
    buttons->addWidget(m_stageAll);
    auto* layout = new QVBoxLayout(composer);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    layout->addWidget(m_message);
    layout->addLayout(buttons);
    return composer;
}

QWidget* ChangesTab::makeConflictBar() {
    m_conflictBar = new QWidget(this);
    m_conflictBar->setObjectName(QStringLiteral("conflictBar"));
    m_conflictBar->setAutoFillBackground(true);
    // The wash is worked out again from each new palette: 8% orange, in its dark or light shade.
    PaletteFollow::keepRole(m_conflictBar, QPalette::Window, [](const QPalette& palette) {
        QColor wash = SystemColors::color(SystemColor::orange, SystemColors::isDarkAppearance(palette));
        wash.setAlphaF(0.08f);
        return wash;
    });

    auto* mark = PanelStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14,
                                         PanelStyle::markTint(SystemColor::orange), m_conflictBar);
    m_conflictCount = Labels::plain(QString(), m_conflictBar);
    m_conflictCount->setObjectName(QStringLiteral("conflictCount"));
    m_conflictCount->setFont(Fonts::system(11));
    // Which conflict buttons show, and their labels, are set by syncStatus.
    m_continueRebase = new SmallButton(QStringLiteral("Continue Rebase"), m_conflictBar);
    m_continueRebase->setObjectName(QStringLiteral("continueRebase"));
    connect(m_continueRebase, &QPushButton::clicked, this, &ChangesTab::continueRebase);
    m_abort = new SmallButton(QStringLiteral("Abort Merge"), m_conflictBar);
    m_abort->setObjectName(QStringLiteral("abortInProgress"));
    connect(m_abort, &QPushButton::clicked, this, &ChangesTab::abortInProgress);

    // The buttons get a row of their own: beside the text a sidebar leaves them no room.
    auto* top = new QHBoxLayout;
    top->setSpacing(8);
    top->addWidget(mark);
    top->addWidget(m_conflictCount);
    top->addStretch(1);
    m_conflictButtons = new QWidget(m_conflictBar);
    auto* buttons = new QHBoxLayout(m_conflictButtons);
    buttons->setContentsMargins(0, 0, 0, 0);
    buttons->setSpacing(8);
    buttons->addStretch(1);
    buttons->addWidget(m_continueRebase);
    buttons->addWidget(m_abort);
    auto* layout = new QVBoxLayout(m_conflictBar);
    layout->setContentsMargins(12, 6, 12, 6);
    layout->setSpacing(6);
    layout->addLayout(top);
    layout->addWidget(m_conflictButtons);
    return m_conflictBar;
}

void ChangesTab::syncStatus() {
    const QList<GitFileStatus>& status = m_git.status();
    m_model->setStatus(status);
    // Taken right after the model is filled, so a later row action can tell whether the repository
    // is still the one these rows came from.
    m_shown = RepositoryStamp(m_git);
    // Where git does not run yet, nothing is known of the work tree.
    m_clean->setVisible(status.isEmpty() && !m_git.isReadOnly());
    // A hidden list leaves its room to the stretch below it.
    m_list->setVisible(!status.isEmpty());
    // Stays disabled while a Stage All is running, even if the status changes meanwhile.
    m_stageAll->setEnabled(!status.isEmpty() && !m_stagingAll);
    const SourceControlRules::ConflictBar bar =
        SourceControlRules::conflictBar(m_git.inProgress(), m_git.conflictedFiles().size());
    m_conflictCount->setText(bar.text);
    m_abort->setText(bar.abortLabel);
    m_abort->setVisible(!bar.abortLabel.isEmpty());
    m_continueRebase->setVisible(bar.offersContinue);
    // With neither button shown, the whole button row hides and the bar shrinks to its text line.
    m_conflictButtons->setVisible(!bar.abortLabel.isEmpty() || bar.offersContinue);
    m_continueRebase->setEnabled(bar.canContinue);
    m_continueRebase->setToolTip(
        bar.canContinue ? QString() : QStringLiteral("Resolve and stage every conflicted file first."));
    m_conflictDivider->setVisible(bar.shown);
    m_conflictBar->setVisible(bar.shown);
    // The Commit button depends on status and the operation in progress, so it is checked on every
    // sync.
    syncCommitButton();
}

void ChangesTab::syncCommitButton() {
    // Disabled while a commit runs, whatever canCommit says.
    m_commit->setEnabled(!m_committing &&
                         SourceControlRules::canCommit(m_amend->isChecked(), m_message->toPlainText(),
                                                       m_git.status(), m_git.inProgress()));
    // The tooltip is the reason commits are blocked, empty when nothing blocks them.
    m_commit->setToolTip(SourceControlRules::commitBlockedReason(m_git.inProgress()));
}

void ChangesTab::stageAll() {
    // Once is enough: a second Stage All would only run git again for nothing.
    if (m_stagingAll || m_git.status().isEmpty())
        return;
    // Cleared only when git reports back, so the button stays off for the whole run.
    m_stagingAll = true;
    m_stageAll->setEnabled(false);
    // The QPointer turns the completion into nothing when the tab is gone before git finishes.
    m_git.stageAll([self = QPointer(this)] {
        if (!self)
            return;
        self->m_stagingAll = false;
        // The resync re-enables Stage All when there is still something listed.
        self->syncStatus();
    });
}

void ChangesTab::commit() {
    // One commit at a time: a second one would find nothing staged, or commit what was
    // staged after the first began under the first one's message.
    if (m_committing)
        return;
    // The message goes to git exactly as typed; a failure keeps it (and Amend) for another try.
    const QString message = m_message->toPlainText();
    // A non-empty reason means the current operation forbids committing.
    if (!SourceControlRules::commitBlockedReason(m_git.inProgress()).isEmpty())
        return;
    const bool amend = m_amend->isChecked();
    // Only a plain commit must pass canCommit here; an amend goes ahead even with an empty
    // message.
    if (!amend && !SourceControlRules::canCommit(false, message, m_git.status()))
        return;
    m_committing = true;
    syncCommitButton();
    // What was typed while git ran stays: the field is cleared only while it still holds
    // exactly the message that was committed.
    const auto finished = [self = QPointer(this), message, binding = m_commitMessage](bool done) {
        if (self) {
            self->m_committing = false;
            if (done) {
                if (self->m_message->toPlainText() == message)
                    self->m_message->clear();
                // Amend is unticked only after a successful run, so a failed amend can be retried
                // as is.
                self->m_amend->setChecked(false);
            }
            self->syncCommitButton();
        } else if (done && binding.owner && binding.get && binding.set && binding.get() == message) {
            binding.set(QString());
        }
    };
    if (!amend) {
        m_git.commit(message, finished);
        return;
    }
    // An empty message is passed as no message at all, not as an empty one.
    m_git.amendCommit(message.isEmpty() ? std::nullopt : std::optional<QString>(message), finished);
}

void ChangesTab::discard(const QString& path) {
    // The Trash takes a path as text: a name that is not UTF-8 has none, and the text it shows
    // may be another file's name, so nothing is moved while such a file is listed under it.
    for (const GitFileStatus& entry : m_git.status()) {
        // Only a file listed as untracked in the work tree goes to the Trash; every other path is
        // discarded through git after a question.
        if (entry.path == path && entry.unstaged == GitFileChange::untracked) {
            if (m_git.namesFileWithoutText(path)) {
                m_git.setLastError(
                    QStringLiteral(
                        "\u201C%1\u201D can\u2019t be moved to the Trash from here: its name is not UTF-8.")
                        .arg(SourceControlRules::fileName(path)));
                return;
            }
            // git has nothing to restore it from; checkout would only fail.
            moveUntrackedToTrash(path);
            return;
        }
    }
    const Confirmation question{
        QStringLiteral("Discard changes to \u201C%1\u201D?").arg(SourceControlRules::fileName(path)),
        QStringLiteral("Your changes to this file will be lost. This cannot be undone."),
        QStringLiteral("Discard")};
    // Only a confirmed question discards.
    if (RepositoryQuestions::confirm(m_git, m_dialogs, question, this))
        m_git.discardChanges({path});
}

void ChangesTab::moveUntrackedToTrash(const QString& path) {
    const std::optional<QString> repo = m_git.repoURL();
    // Without a repository URL nothing is asked or moved.
    if (!repo)
        return;
    const QString name = SourceControlRules::fileName(path);
    const Confirmation question{
        QStringLiteral("Move \u201C%1\u201D to the Trash?").arg(name),
        QStringLiteral(
            "git does not track it, so Discard moves it to the Trash, from where it can be restored."),
        QStringLiteral("Move to Trash")};
    // A declined question leaves the file and the status as they are.
    if (!RepositoryQuestions::confirm(m_git, m_dialogs, question, this))
        return;
    // The path git listed, in the work tree git lists from; none when it may not be moved.
    QPointer<ChangesTab> self(this);
    // The location comes back asynchronously; the callback stops if the tab is gone or another
    // repository has been opened since the question.
    m_git.untrackedFileLocation(
        path, [self, name, asked = RepositoryStamp(m_git)](const std::optional<QString>& location) {
            if (!self || !asked.holds())
                return;
            GitService& git = self->m_git;
            if (location) {
                QString error;
                // Success clears the last error; failure reports the file name with the error text
                // from the dialogs.
                if (self->m_dialogs.moveToTrash(*location, &error))
                    git.setLastError(std::nullopt);
                else
                    git.setLastError(
                        QStringLiteral("Could not move \u201C%1\u201D to the Trash: %2").arg(name, error));
            }
            // Status is refreshed whether or not a location came back.
            git.refreshStatus();
        });
}

void ChangesTab::abortInProgress() {
    using Kind = GitOperationInProgress::Kind;
    const Kind kind = m_git.inProgress().kind;
    // A rebase and a merge each get their own question; only a confirmed answer aborts.
    if (kind == Kind::rebase) {
        const Confirmation question{
            QStringLiteral("Abort the rebase?"),
            QStringLiteral("The branch goes back to where it was before the rebase; conflicts resolved "
                           "so far will be lost."),
            QStringLiteral("Abort Rebase")};
        if (RepositoryQuestions::confirm(m_git, m_dialogs, question, this))
            m_git.abortRebase();
        return;
    }
    if (kind != Kind::merge)
        return; // a conflict left by a stash: there is nothing to abort
    const Confirmation question{
        QStringLiteral("Abort the merge?"),
        QStringLiteral("Resolved conflicts and other changes made during the merge will be lost."),
        QStringLiteral("Abort Merge")};
    if (RepositoryQuestions::confirm(m_git, m_dialogs, question, this))
        m_git.abortMerge();
}

void ChangesTab::continueRebase() {
    // Continues only while a rebase is in progress, whatever the button's state.
    if (m_git.inProgress().kind == GitOperationInProgress::Kind::rebase)
        m_git.continueRebase();
}
