/*
 * Shows a form (message field, "-u" checkbox, Stash button) above a HoverRowList of the
 * repository's stash entries, each row offering apply, pop and drop. The list gets four callbacks:
 * row height, painting, buttons and row text. Each one reads m_git.stashes() by row index at the
 * moment it is called. A stashesChanged signal runs rebuild, which only passes the new count on or
 * shows the empty label. A statusChanged signal re-syncs the Stash action. Dropping asks for
 * confirmation through m_dialogs before it calls the service.
 */
#include "StashesTab.h"

#include "Features/SourceControl/GitService.h"
#include "RepositoryQuestions.h"
#include "ScmTabParts.h"
#include "SourceControlDialogs.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QCheckBox>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {
using ScmTabParts::rowPaddingV;
using ScmTabParts::rowSpacing;
} // namespace

// m_dialogs is a reference to either the given dialogs or the shared system ones, so a passed-in
// object must outlive this tab.
StashesTab::StashesTab(GitService& git, QWidget* parent, SourceControlDialogs* dialogs)
    : QWidget(parent), m_git(git), m_dialogs(dialogs ? *dialogs : SystemSourceControlDialogs::shared()) {
    setObjectName(QStringLiteral("stashesTab"));
    m_message = ScmTabParts::field(QStringLiteral("Stash message (optional)"), this);
    m_untracked = new QCheckBox(QStringLiteral("-u"), this);
    m_untracked->setFont(Fonts::system(11));
    m_untracked->setToolTip(QStringLiteral("Include untracked files (-u)"));
    m_stash = ScmTabParts::smallButton(QStringLiteral("Stash"), this);
    m_list = new HoverRowList(this);
    m_empty = ScmTabParts::emptyListLabel(QStringLiteral("No stashes"), this);

    QBoxLayout* form = ScmTabParts::stackedForm({m_message}, {m_untracked, m_stash});
    ScmTabParts::formOverList(this, form, m_list, m_empty)->addStretch(0);

    // The action's condition holds only while the status list is non-empty; the statusChanged
    // connection below makes FormAction::sync re-check it whenever the status changes.
    m_stashAction =
        new ScmTabParts::FormAction(m_stash, {m_message}, [this] { return !m_git.status().isEmpty(); });
    connect(&m_git, &GitService::statusChanged, m_stashAction, &ScmTabParts::FormAction::sync);
    connect(m_stash, &QPushButton::clicked, this, &StashesTab::stash);

    // Every stash row is one line high, so one fixed height serves all rows; e.g. with a padding
    // of 4 and a font height of 15 it is 2*4+15 = 23.
    const int rowHeight = 2 * rowPaddingV + QFontMetrics(Fonts::system(12)).height();
    // QList::value returns a default GitStash for a row past the end, so a callback asked about a
    // stale row gets an empty label or message rather than failing.
    m_list->setRows({
        [rowHeight](int) { return rowHeight; },
        [this](QPainter& p, const QRect& rect, int row, bool) { paintRow(p, rect, row); },
        [this](int row) { return buttonsFor(row); },
        [this](int row) { return m_git.stashes().value(row).message; },
    });
    connect(&m_git, &GitService::stashesChanged, this, &StashesTab::rebuild);
    // Called once here so the list or the empty label is right before any stashesChanged arrives.
    rebuild();
}

void StashesTab::rebuild() {
    ScmTabParts::showRowsOrEmpty(m_list, m_empty, int(m_git.stashes().size()));
}

void StashesTab::stash() {
    // The message and the checkbox are read now and captured by value, so edits made while the
    // push runs do not change it.
    const QString text = m_message->text();
    const bool untracked = m_untracked->isChecked();
    m_stashAction->run([this, text, untracked](GitCompletion done) {
        // An empty message is passed as no message at all, not as an empty string.
        m_git.stashPush(text.isEmpty() ? std::nullopt : std::optional<QString>(text), untracked,
                        std::move(done));
    });
}

void StashesTab::drop(const QString& label) {
    ConfirmationRequest request;
    request.title = QStringLiteral("Drop ") + label + QStringLiteral("?");
    request.message = QStringLiteral("The stashed changes will be lost. This cannot be undone.");
    request.buttons = {{QStringLiteral("Drop"), ConfirmationButton::Role::destructive},
                       {QStringLiteral("Cancel"), ConfirmationButton::Role::cancel}};
    // Index 1 is Cancel, so the default button does not drop anything; only an answer of 0 (Drop)
    // calls stashDrop.
    request.defaultButton = 1;
    if (RepositoryQuestions::ask(m_git, m_dialogs, request, this) == 0)
        m_git.stashDrop(label);
}

QList<RowButton> StashesTab::buttonsFor(int row) {
    // The label is captured, not the row, so each button acts on the stash it was built for even
    // if the rows shift before the click.
    const QString label = m_git.stashes().value(row).label;
    // A click runs once it is over: by then another repository may be open.
    const auto here = [this](std::function<void()> action) {
        return RepositoryQuestions::bound(m_git, std::move(action));
    };
    return {{QStringLiteral("arrow.down.circle"), QStringLiteral("Apply (keep stash)"),
             here([this, label] { m_git.stashApply(label); })},
            {QStringLiteral("arrow.down.right.circle"), QStringLiteral("Pop (apply + drop)"),
             here([this, label] { m_git.stashPop(label); })},
            {QStringLiteral("trash"), QStringLiteral("Drop"), here([this, label] { drop(label); })}};
}

void StashesTab::paintRow(QPainter& p, const QRect& rect, int row) {
    const GitStash stash = m_git.stashes().value(row);
    const QPalette& pal = palette();
    // Content is inset 12 px on each side and by rowPaddingV vertically, which matches the height
    // set in the constructor.
    const QRect content = rect.adjusted(12, rowPaddingV, -12, -rowPaddingV);
    const QFont labelFont = Fonts::monospaced(11);
    // The label is drawn at its exact measured width, so the message starts just after it plus
    // rowSpacing.
    const int labelWidth = QFontMetrics(labelFont).horizontalAdvance(stash.label);
    p.setFont(labelFont);
    p.setPen(SystemColors::color(SystemColor::orange));
    p.drawText(QRect(content.left(), content.top(), labelWidth, content.height()),
               Qt::AlignLeft | Qt::AlignVCenter, stash.label);
    const QFont messageFont = Fonts::system(12);
    const int left = content.left() + labelWidth + rowSpacing;
    // Whatever room is left after the label goes to the message, which is elided on the right to
    // fit it.
    const int width = content.right() - left;
    p.setFont(messageFont);
    p.setPen(SystemColors::primary(pal));
    p.drawText(QRect(left, content.top(), width, content.height()), Qt::AlignLeft | Qt::AlignVCenter,
               ScmTabParts::elideRight(stash.message, messageFont, width));
}
