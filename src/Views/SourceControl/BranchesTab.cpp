/*
 * Shows a form for a new branch over a HoverRowList of branches. rebuild turns GitService's branch
 * list into m_entries: a "Local" header and the local branches, then a "Remote" header and the
 * remote ones, each header only when its group is non-empty. The four callbacks handed to the list
 * read m_entries by row for height, painting, hover buttons and a row's text. Every button action
 * is wrapped by RepositoryQuestions::bound, and merge and delete first ask through m_dialogs
 * before calling git.
 */
#include "BranchesTab.h"

#include "Features/SourceControl/BranchNames.h"
#include "Features/SourceControl/GitService.h"
#include "HoverRowList.h"
#include "RepositoryQuestions.h"
#include "ScmTabParts.h"
#include "SourceControlDialogs.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {
// Space above and below a row's text, and between the mark and the text.
constexpr int rowPaddingV = 4;
constexpr int markWidth = 14;
constexpr int spacing = 6;

// Heights are asked for every row whenever the list is laid out: measure fonts once.
int nameLineHeight() {
    // Measured once per process, on first use; later font changes are not picked up.
    static const int h = QFontMetrics(Fonts::system(12)).height();
    return h;
}
int upstreamLineHeight() {
    static const int h = QFontMetrics(Fonts::system(10)).height();
    return h;
}
} // namespace

BranchesTab::BranchesTab(GitService& git, QWidget* parent, SourceControlDialogs* dialogs)
    : QWidget(parent), m_git(git), m_dialogs(dialogs ? *dialogs : SystemSourceControlDialogs::shared()) {
    setObjectName(QStringLiteral("branchesTab"));
    m_name = ScmTabParts::field(QStringLiteral("New branch"), this);
    m_create = ScmTabParts::smallButton(QStringLiteral("Create"), this);
    m_list = new HoverRowList(this);

    auto* form = ScmTabParts::formRow();
    form->addWidget(m_name, 1);
    form->addWidget(m_create);
    ScmTabParts::formOverList(this, form, m_list);

    // The Create action is tied to the name field, with a condition that holds only while the
    // trimmed name is non-empty.
    m_createAction = new ScmTabParts::FormAction(m_create, {m_name},
                                                 [this] { return !m_name->text().trimmed().isEmpty(); });
    connect(m_create, &QPushButton::clicked, this, &BranchesTab::create);

    // Callbacks in order: row height, painting, hover buttons, and the row's text (a branch name,
    // or empty for a header).
    m_list->setRows({
        [this](int row) {
            // value() gives a default Entry, whose kind is header, for a row out of range, so such
            // a row gets the header height.
            const Entry e = m_entries.value(row);
            switch (e.kind) {
            case Entry::Kind::header:
                return ScmTabParts::sectionHeaderHeight();
            case Entry::Kind::local:
                // A local branch with an upstream has two lines plus a one-pixel gap, e.g. 4 + 4 +
                // 16 + 1 + 13 = 38 with 16 and 13 pixel lines; paintRow leaves the same gap.
                return 2 * rowPaddingV + nameLineHeight() +
                       (e.branch.upstream ? 1 + upstreamLineHeight() : 0);
            case Entry::Kind::remote:
                return 2 * rowPaddingV + nameLineHeight();
            }
            // Only for a kind outside the enum.
            return 0;
        },
        [this](QPainter& p, const QRect& rect, int row, bool) { paintRow(p, rect, row); },
        [this](int row) { return buttonsFor(row); },
        [this](int row) {
            const Entry e = m_entries.value(row);
            return e.kind == Entry::Kind::header ? QString() : e.branch.name;
        },
    });
    connect(&m_git, &GitService::branchesChanged, this, &BranchesTab::rebuild);
    // A change of the current branch only repaints; m_entries is rebuilt only on branchesChanged.
    connect(&m_git, &GitService::branchChanged, this, [this] { m_list->viewport()->update(); });
    // Fills the list once from what GitService already holds.
    rebuild();
}

void BranchesTab::rebuild() {
    QList<Entry> local;
    QList<Entry> remote;
    // Within each group, branches keep the order GitService gives them.
    for (const GitBranch& b : m_git.branches()) {
        Entry e;
        e.kind = b.isRemote ? Entry::Kind::remote : Entry::Kind::local;
        e.branch = b;
        (b.isRemote ? remote : local).append(e);
    }
    m_entries.clear();
    if (!local.isEmpty()) {
        // A header carries only its title; its branch stays default-constructed.
        m_entries.append({Entry::Kind::header, QStringLiteral("Local"), {}});
        m_entries.append(local);
    }
    if (!remote.isEmpty()) {
        m_entries.append({Entry::Kind::header, QStringLiteral("Remote"), {}});
        m_entries.append(remote);
    }
    m_list->showRows(int(m_entries.size()));
}

void BranchesTab::create() {
    // Trimmed the same way as the Create condition, so a name of spaces never reaches git.
    const QString name = m_name->text().trimmed();
    if (name.isEmpty())
        return;
    m_createAction->run(
        [this, name](GitCompletion done) { m_git.createBranch(name, true, std::move(done)); });
}

void BranchesTab::checkout(const GitBranch& branch) {
    if (!branch.isRemote) {
        m_git.checkoutBranch(branch.name);
        return;
    }
    QStringList remotes;
    for (const GitRemote& r : m_git.remotes())
        remotes << r.name;
    // A remote branch is checked out under the local name BranchNames derives from its name and
    // the names of all remotes.
    m_git.checkoutBranch(BranchNames::localName(branch.name, remotes));
}

void BranchesTab::confirmMerge(const GitBranch& branch) {
    ConfirmationRequest request;
    // The current branch name is read when the question is built, so the title names the branch
    // the merge would go into.
    request.title = QStringLiteral("Merge ") + branch.name + QStringLiteral(" into ") + m_git.branch() +
                    QStringLiteral("?");
    request.buttons = {{QStringLiteral("Merge"), ConfirmationButton::Role::normal},
                       {QStringLiteral("Cancel"), ConfirmationButton::Role::cancel}};
    request.defaultButton = 0;
    // Only answer 0 (Merge) merges; Cancel or a dismissed question does nothing.
    if (RepositoryQuestions::ask(m_git, m_dialogs, request, this) == 0)
        m_git.mergeBranch(branch.name);
}

void BranchesTab::confirmDelete(const GitBranch& branch) {
    ConfirmationRequest request;
    request.title = QStringLiteral("Delete branch ") + branch.name + QStringLiteral("?");
    request.buttons = {{QStringLiteral("Delete (safe)"), ConfirmationButton::Role::destructive},
                       {QStringLiteral("Force delete (-D)"), ConfirmationButton::Role::destructive},
                       {QStringLiteral("Cancel"), ConfirmationButton::Role::cancel}};
    const int answer = RepositoryQuestions::ask(m_git, m_dialogs, request, this);
    // 0 is the safe delete and 1 the forced one, so the force flag is true only for answer 1;
    // Cancel (2) and any other answer delete nothing.
    if (answer == 0 || answer == 1)
        m_git.deleteBranch(branch.name, answer == 1);
}

QList<RowButton> BranchesTab::buttonsFor(int row) {
    const Entry e = m_entries.value(row);
    // The branch is copied so that the button lambdas still hold it after m_entries has been
    // rebuilt.
    const GitBranch branch = e.branch;
    // A click runs once it is over: by then another repository may be open.
    const auto here = [this](std::function<void()> action) {
        return RepositoryQuestions::bound(m_git, std::move(action));
    };
    // A remote row offers only checkout; a local row that is not current offers checkout, merge
    // and delete.
    if (e.kind == Entry::Kind::remote)
        return {{QStringLiteral("arrow.down.circle"),
                 QStringLiteral("Checkout (create local tracking branch)"),
                 here([this, branch] { checkout(branch); })}};
    if (e.kind == Entry::Kind::local && !branch.isCurrent)
        return {{QStringLiteral("arrow.right.circle"), QStringLiteral("Checkout"),
                 here([this, branch] { checkout(branch); })},
                {QStringLiteral("arrow.triangle.merge"), QStringLiteral("Merge into current"),
                 here([this, branch] { confirmMerge(branch); })},
                {QStringLiteral("trash"), QStringLiteral("Delete"),
                 here([this, branch] { confirmDelete(branch); })}};
    // Headers and the current local branch get no buttons.
    return {};
}

void BranchesTab::paintRow(QPainter& p, const QRect& rect, int row) {
    // Rows out of range paint nothing, unlike the height callback, which falls back to a header.
    if (row < 0 || row >= m_entries.size())
        return;
    const Entry& e = m_entries.at(row);
    const QPalette& pal = palette();
    if (e.kind == Entry::Kind::header) {
        ScmTabParts::paintSectionHeader(p, rect, e.title, pal);
        return;
    }
    const QRect content = rect.adjusted(12, rowPaddingV, -12, -rowPaddingV);
    // A 14x12 box centred on the name line, e.g. a 16-pixel line puts its top 2 pixels below the
    // content's.
    const QRect mark(content.left(), content.top() + (nameLineHeight() - 12) / 2, markWidth, 12);
    const bool remote = e.kind == Entry::Kind::remote;
    const QString symbol =
        remote ? QStringLiteral("cloud")
               : (e.branch.isCurrent ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
    const QColor markColour =
        !remote && e.branch.isCurrent ? SystemColors::accent(pal) : SystemColors::secondary(pal);
    // Inset one pixel on each side, so the symbol is drawn in a 12x12 square.
    Symbols::paintTinted(p, mark.adjusted(1, 0, -1, 0), symbol, markColour);

    // QRect::right() is left + width - 1, so this is the content's left edge + 14 + 6.
    const int textLeft = mark.right() + 1 + spacing;
    const int width = content.right() - textLeft;
    const QFont nameFont = Fonts::system(12);
    p.setFont(nameFont);
    p.setPen(remote ? SystemColors::secondary(pal) : SystemColors::primary(pal));
    p.drawText(QRect(textLeft, content.top(), width, nameLineHeight()), Qt::AlignLeft | Qt::AlignVCenter,
               ScmTabParts::elideRight(e.branch.name, nameFont, width));
    // Drawn under the same condition that adds the second line's height in the height callback.
    if (!remote && e.branch.upstream) {
        const QFont small = Fonts::system(10);
        p.setFont(small);
        p.setPen(SystemColors::secondary(pal));
        p.drawText(QRect(textLeft, content.top() + nameLineHeight() + 1, width, upstreamLineHeight()),
                   Qt::AlignLeft | Qt::AlignVCenter,
                   ScmTabParts::elideRight(QStringLiteral("→ ") + *e.branch.upstream, small, width));
    }
}
