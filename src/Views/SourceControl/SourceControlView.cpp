/*
 * Builds the source-control panel and keeps it in step with the git service and the app state. The
 * constructor assembles a header, a trust card and a stacked body holding the empty state and the
 * repository view. It then wires git's change signals to the sync methods, which re-read the
 * service each time rather than keep copies. The selected tab's view is rebuilt on each tab switch
 * and whenever a repository appears, while the commit message, diff path and commit sha live here
 * so they outlive those rebuilds. Diff, commit and clone sheets open and close through paired
 * methods that null their pointer before retiring the widget.
 */
#include "SourceControlView.h"

#include "ChangesTab.h"
#include "CommitDetailView.h"
#include "DiffSheetView.h"
#include "ElidedLabel.h"
#include "ErrorLine.h"
#include "Features/SourceControl/Trust/RepositoryPrograms.h"
#include "HistoryTab.h"
#include "PanelStyle.h"
#include "SourceControlDialogs.h"
#include "SourceControlTabs.h"
#include "TabStripButton.h"
#include "UnusualList.h"
#include "Views/FlowLayout.h"

#include "App/AppState.h"
#include "Features/SourceControl/GitService.h"
#include "Features/SourceControl/SourceControlRules.h"
#include "Style/Contrast.h"
#include "Style/Divider.h"
#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/ProminentButton.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"
#include "Views/WidgetLifetime.h"
#include "Views/WorkbenchPieces.h"

#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>
#include <QShowEvent>
#include <QStackedWidget>
#include <QToolButton>
#include <QVBoxLayout>
#include <memory>

// With no dialogs passed, the shared system dialogs are used, so m_dialogs is never null and later
// dereferences need no check.
SourceControlView::SourceControlView(AppState& state, QWidget* parent, SourceControlDialogs* dialogs)
    : QWidget(parent), m_state(state), m_git(state.git()),
      m_dialogs(dialogs ? dialogs : &SystemSourceControlDialogs::shared()) {
    setObjectName(QStringLiteral("sourceControlPanel"));

    m_body = new QStackedWidget(this);
    m_body->addWidget(makeEmptyState());
    // The stack holds just these two pages; syncPresence switches between them by widget, not by
    // index.
    m_body->addWidget(makeRepositoryView());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeHeader());
    layout->addWidget(Divider::line(this));
    layout->addWidget(makeTrustCard());
    // Only the body gets stretch, so header, divider and trust card keep their natural heights.
    layout->addWidget(m_body, 1);

    // One handler for everything git publishes about the repository: each sync re-reads the
    // service, so running all four on any signal keeps them consistent without knowing which value
    // moved.
    const auto onState = [this] {
        syncPresence();
        syncHeader();
        syncBadges();
        syncBusy();
    };
    for (auto signal :
         {&GitService::branchChanged, &GitService::statusChanged, &GitService::aheadChanged,
          &GitService::behindChanged, &GitService::branchesChanged, &GitService::remotesChanged,
          &GitService::stashesChanged, &GitService::tagsChanged, &GitService::inProgressChanged})
        connect(&m_git, signal, this, onState);
    // The busy and working flags affect only the busy indicator, Stop and the Fetch, Pull and Push
    // buttons, so they skip the fuller handler.
    connect(&m_git, &GitService::isBusyChanged, this, &SourceControlView::syncBusy);
    connect(&m_git, &GitService::isWorkingChanged, this, &SourceControlView::syncBusy);
    connect(&m_git, &GitService::trustChanged, this, [this] {
        // A new answer ends any review begun with Trust…, so the question hides again unless the
        // repository is still unanswered.
        m_reviewingTrust = false;
        syncTrust();
        syncEmptyState(); // what opening found: Initialize only where nothing is named ".git"
        // A repository git does not run in yet publishes nothing else: it shows all the same.
        syncPresence();
    });
    // A diff or commit sheet of the repository before would act on the new one.
    connect(&m_git, &GitService::repositoryChanged, this, [this] {
        closeDiffSheet();
        closeCommitSheet();
    });
    // The empty state follows the project at once, but the new repository opens only while the
    // panel is visible; otherwise showEvent opens it when the panel next comes on screen.
    connect(&m_state, &AppState::currentProjectChanged, this, [this] {
        syncEmptyState();
        if (isVisible())
            syncRepo();
    });

    // First sync: m_showingRepository starts empty, so the syncPresence inside onState always
    // picks a page and, with a repository already open, builds the selected tab.
    syncEmptyState();
    onState();
    syncBusy();
    // Trust last: it reads read-only state and re-runs syncBusy, so the action buttons reflect it.
    syncTrust();
}

SourceControlView::~SourceControlView() = default;

// MARK: building

QWidget* SourceControlView::makeHeader() {
    auto* header = new QWidget(this);
    header->setObjectName(QStringLiteral("scmHeader"));
    auto* branchSymbol =
        PanelStyle::symbolLabel(QStringLiteral("arrow.triangle.branch"), 14, SystemColors::secondary, header);
    // Middle elision keeps both ends of a long branch name visible in a narrow sidebar.
    m_branch = new ElidedLabel(Qt::ElideMiddle, header);
    m_branch->setObjectName(QStringLiteral("branchName"));
    m_branch->setFont(Fonts::system(12, QFont::DemiBold));
    m_branch->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_aheadBehind = Labels::plain(QString(), header);
    m_aheadBehind->setObjectName(QStringLiteral("aheadBehind"));
    m_aheadBehind->setFont(Fonts::system(10));
    Labels::useSecondaryColour(m_aheadBehind);
    m_conflictMark = PanelStyle::symbolLabel(QStringLiteral("exclamationmark.triangle.fill"), 14,
                                             PanelStyle::markTint(SystemColor::orange), header);
    m_conflictMark->setObjectName(QStringLiteral("conflictMark"));
    auto* busy = new QProgressBar(header);
    busy->setObjectName(QStringLiteral("busyIndicator"));
    // A 0..0 range makes QProgressBar show an indeterminate busy animation instead of a
    // percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(40, 8);
    m_busy = busy;
    // A server that never answers, or a repository whose git waits on something that never
    // comes, would otherwise hold the panel's actions for good.
    auto* stop = new SmallButton(QStringLiteral("Stop"), header);
    stop->setObjectName(QStringLiteral("stopButton"));
    stop->setToolTip(QStringLiteral("Stop what git is doing"));
    // Stop only asks the service; the indicator and Stop hide again when git reports it is no
    // longer working.
    connect(stop, &QPushButton::clicked, this, [this] { m_git.stopBackgroundWork(); });
    m_stop = stop;
    m_refresh = PanelStyle::iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Refresh"), header);
    m_refresh->setObjectName(QStringLiteral("refreshButton"));
    connect(m_refresh, &QAbstractButton::clicked, this, &SourceControlView::refresh);

    auto* layout = new QHBoxLayout(header);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    layout->addWidget(branchSymbol);
    layout->addWidget(m_branch, 0);
    layout->addWidget(m_aheadBehind);
    layout->addWidget(m_conflictMark);
    // The stretch pushes the busy indicator, Stop and Refresh to the right edge.
    layout->addStretch(1);
    layout->addWidget(m_busy);
    layout->addWidget(m_stop);
    layout->addWidget(m_refresh);
    return header;
}

QWidget* SourceControlView::makeEmptyState() {
    m_emptyState = new QWidget(this);
    m_emptyState->setObjectName(QStringLiteral("emptyState"));
    auto* symbol = new QLabel(m_emptyState);
    // Faint, but never too faint to make out on the sidebar's background.
    PaletteFollow::follow(symbol, [symbol](const QPalette& palette) {
        const QColor faint =
            Contrast::faded(SystemColors::secondary(palette), 0.6f, palette.color(QPalette::Base), 3.0);
        // Drawn at the label's device pixel ratio so the symbol stays sharp on high-density
        // screens.
        symbol->setPixmap(Symbols::pixmap(QStringLiteral("externaldrive.badge.questionmark"), 28, faint,
                                          symbol->devicePixelRatioF()));
    });
    Symbols::tag(symbol, QStringLiteral("externaldrive.badge.questionmark"));
    auto* title = Labels::plain(QStringLiteral("Not a Git repository"), m_emptyState);
    title->setObjectName(QStringLiteral("notARepository"));
    Labels::useSecondaryColour(title);

    // Default text; syncEmptyState replaces it with git's no-repository reason when a project is
    // open and git gives one.
    m_emptyHint = Labels::plain(QStringLiteral("Open a folder, or clone one below."), m_emptyState);
    m_emptyHint->setObjectName(QStringLiteral("emptyHint"));
    m_emptyHint->setFont(Fonts::font(TextStyle::caption));
    m_emptyHint->setWordWrap(true);
    m_emptyHint->setAlignment(Qt::AlignCenter);
    m_emptyHint->setContentsMargins(16, 0, 16, 0);
    Labels::useSecondaryColour(m_emptyHint);

    // syncEmptyState shows this only with a project open and git saying the folder can be
    // initialized.
    m_initialize = new QPushButton(QStringLiteral("Initialize Repository"), m_emptyState);
    m_initialize->setObjectName(QStringLiteral("initializeRepository"));
    Symbols::apply(m_initialize, QStringLiteral("plus.square.on.square"));
    connect(m_initialize, &QPushButton::clicked, this, &SourceControlView::initializeRepository);

    // No shortcut here: the File menu owns Ctrl+Shift+K, and two equal shortcuts fire neither.
    m_clone = new QPushButton(QStringLiteral("Clone Repository…"), m_emptyState);
    m_clone->setObjectName(QStringLiteral("cloneRepository"));
    m_clone->setDefault(true);
    Symbols::apply(m_clone, QStringLiteral("square.and.arrow.down.on.square"));
    ProminentButton::apply(m_clone);
    // Only sets the flag; syncCloneSheet builds the sheet from it.
    connect(m_clone, &QPushButton::clicked, this, [this] { setShowCloneDialog(true); });

    // The hint shows the File menu's shortcut in the platform's own notation without registering
    // it here.
    const QString keys = QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_K).toString(QKeySequence::NativeText);
    m_cloneHint = Labels::plain(keys + QStringLiteral(" to clone"), m_emptyState);
    m_cloneHint->setObjectName(QStringLiteral("cloneHint"));
    m_cloneHint->setFont(Fonts::system(10));
    Labels::useSecondaryColour(m_cloneHint);

    // A failed "Initialize Repository" must be seen where it was asked for.
    m_emptyErrorLine = new ErrorLine(m_git, m_emptyState);
    m_emptyErrorLine->setObjectName(QStringLiteral("emptyStateErrorLine"));

    auto* layout = new QVBoxLayout(m_emptyState);
    layout->setContentsMargins(12, 0, 12, 8);
    layout->setSpacing(14);
    layout->addStretch(1);
    layout->addWidget(symbol, 0, Qt::AlignHCenter);
    layout->addWidget(title, 0, Qt::AlignHCenter);
    layout->addWidget(m_emptyHint);
    layout->addWidget(m_initialize, 0, Qt::AlignHCenter);
    layout->addWidget(m_clone, 0, Qt::AlignHCenter);
    layout->addWidget(m_cloneHint, 0, Qt::AlignHCenter);
    layout->addStretch(1);
    // Placed after the lower stretch, so the error line sits at the foot of the empty state.
    layout->addWidget(m_emptyErrorLine);
    return m_emptyState;
}

QWidget* SourceControlView::makeRepositoryView() {
    m_repositoryView = new QWidget(this);
    m_repositoryView->setObjectName(QStringLiteral("repositoryView"));
    auto* content = new QWidget(m_repositoryView);
    // rebuildTabContent fills this layout; its parent widget is the host every tab view is created
    // in.
    m_contentHost = new QVBoxLayout(content);
    m_contentHost->setContentsMargins(0, 0, 0, 0);
    m_contentHost->setSpacing(0);

    auto* layout = new QVBoxLayout(m_repositoryView);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(makeTabStrip());
    layout->addWidget(Divider::line(m_repositoryView));
    // Only the content area stretches; the tab strip and bottom bar keep their heights.
    layout->addWidget(content, 1);
    layout->addWidget(Divider::line(m_repositoryView));
    layout->addWidget(makeBottomBar());
    return m_repositoryView;
}

QWidget* SourceControlView::makeTabStrip() {
    // The tabs wrap onto a second row in a narrow sidebar rather than leaving some unreachable.
    auto* strip = new QWidget(m_repositoryView);
    strip->setObjectName(QStringLiteral("tabStrip"));
    auto* row = new FlowLayout(strip, 4);
    row->setContentsMargins(8, 6, 8, 6);
    for (SourceControlTab tab : SourceControlTabs::all()) {
        auto* button = new TabStripButton(tab, strip);
        // Buttons start selected to match m_tab, which is Changes at construction; selectTab keeps
        // them in step afterwards.
        button->setSelected(tab == m_tab);
        // The tab is captured by value, so each button keeps selecting its own tab.
        connect(button, &QAbstractButton::clicked, this, [this, tab] { selectTab(tab); });
        m_tabButtons.insert(tab, button);
        row->addWidget(button);
    }
    // Height-for-width lets the strip grow a row taller when the flow layout wraps its buttons.
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Minimum);
    policy.setHeightForWidth(true);
    strip->setSizePolicy(policy);
    return strip;
}

QWidget* SourceControlView::makeBottomBar() {
    auto* bar = new QWidget(m_repositoryView);
    bar->setObjectName(QStringLiteral("bottomBar"));
    // Shared maker for the three action buttons, each with its title, symbol and object name.
    const auto button = [bar](const QString& title, const QString& symbol, const QString& name) {
        auto* b = new SmallButton(title, bar);
        b->setObjectName(name);
        Symbols::apply(b, symbol);
        return b;
    };
    m_fetch =
        button(QStringLiteral("Fetch"), QStringLiteral("arrow.down.circle"), QStringLiteral("fetchButton"));
    m_pull =
        button(QStringLiteral("Pull"), QStringLiteral("arrow.down.to.line"), QStringLiteral("pullButton"));
    m_push = button(QStringLiteral("Push"), QStringLiteral("arrow.up.to.line"), QStringLiteral("pushButton"));
    connect(m_fetch, &QPushButton::clicked, this, &SourceControlView::fetch);
    connect(m_pull, &QPushButton::clicked, this, &SourceControlView::pull);
    connect(m_push, &QPushButton::clicked, this, &SourceControlView::push);
    // Each body page has its own ErrorLine on the same service, so an error can show on whichever
    // page is current.
    m_errorLine = new ErrorLine(m_git, bar);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(8);
    buttons->addWidget(m_fetch);
    buttons->addWidget(m_pull);
    buttons->addWidget(m_push);
    buttons->addStretch(1);
    // The error gets a row of its own: beside three buttons a sidebar leaves it no room.
    auto* layout = new QVBoxLayout(bar);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(6);
    layout->addLayout(buttons);
    layout->addWidget(m_errorLine);
    return bar;
}

QWidget* SourceControlView::makeTrustCard() {
    m_trustCard = new QWidget(this);
    m_trustCard->setObjectName(QStringLiteral("trustCard"));
    // Plain text so any markup in a repository name or entry shows literally instead of being
    // rendered as rich text.
    const auto plainLabel = [](const QString& text, QWidget* parent) {
        auto* label = Labels::plain(text, parent);
        label->setTextFormat(Qt::PlainText); // names and values come from the repository
        label->setWordWrap(true);
        return label;
    };

    // The card holds two alternatives, the full question and a one-line notice; syncTrust shows at
    // most one, and hides the card when the repository is trusted.
    m_trustQuestion = new QWidget(m_trustCard);
    m_trustQuestion->setObjectName(QStringLiteral("trustQuestion"));
    auto* title = plainLabel(QString(), m_trustQuestion);
    title->setObjectName(QStringLiteral("trustTitle"));
    title->setFont(Fonts::system(11, QFont::DemiBold));
    m_trustTitle = title;
    m_unusualList = new UnusualList(m_trustQuestion);
    auto* explanation =
        plainLabel(QStringLiteral("Trust it, and git runs here as it does in a terminal, with "
                                  "all of the above. Until then, git does not run here at all: "
                                  "status, diffs, history and lists appear once you trust it."),
                   m_trustQuestion);
    explanation->setFont(Fonts::system(10));
    Labels::useSecondaryColour(explanation);
    m_trust = new SmallButton(QStringLiteral("Trust"), m_trustQuestion);
    m_trust->setObjectName(QStringLiteral("trustRepository"));
    m_distrust = new SmallButton(QStringLiteral("Don\u2019t Trust"), m_trustQuestion);
    m_distrust->setObjectName(QStringLiteral("distrustRepository"));
    // Either answer goes only to git; its trustChanged signal then resets m_reviewingTrust and
    // re-syncs the card.
    connect(m_trust, &QPushButton::clicked, this, [this] { m_git.setTrusted(true); });
    connect(m_distrust, &QPushButton::clicked, this, [this] { m_git.setTrusted(false); });
    auto* answers = new QHBoxLayout;
    answers->setSpacing(8);
    answers->addStretch(1);
    // Don't Trust comes first, leaving Trust at the right end of the row.
    answers->addWidget(m_distrust);
    answers->addWidget(m_trust);
    auto* question = new QVBoxLayout(m_trustQuestion);
    question->setContentsMargins(0, 0, 0, 0);
    question->setSpacing(6);
    question->addWidget(title);
    question->addWidget(m_unusualList);
    question->addWidget(explanation);
    question->addLayout(answers);

    m_untrustedLine = new QWidget(m_trustCard);
    m_untrustedLine->setObjectName(QStringLiteral("untrustedLine"));
    auto* untrusted = plainLabel(QStringLiteral("Not trusted: git does not run here."), m_untrustedLine);
    untrusted->setFont(Fonts::system(10));
    Labels::useSecondaryColour(untrusted);
    m_untrustedText = untrusted;
    m_trustLater = new SmallButton(QStringLiteral("Trust\u2026"), m_untrustedLine);
    m_trustLater->setObjectName(QStringLiteral("trustLater"));
    // Trust… only reopens the question here; nothing changes in git until Trust or Don't Trust is
    // pressed.
    connect(m_trustLater, &QPushButton::clicked, this, [this] {
        m_reviewingTrust = true;
        syncTrust();
    });
    auto* line = new QHBoxLayout(m_untrustedLine);
    line->setContentsMargins(0, 0, 0, 0);
    line->setSpacing(8);
    line->addWidget(untrusted, 1);
    line->addWidget(m_trustLater);

    auto* layout = new QVBoxLayout(m_trustCard);
    layout->setContentsMargins(12, 8, 12, 8);
    layout->setSpacing(0);
    layout->addWidget(m_trustQuestion);
    layout->addWidget(m_untrustedLine);
    return m_trustCard;
}

// MARK: following the state

void SourceControlView::syncTrust() {
    const bool untrusted = m_git.isReadOnly();
    // E.g. an untrusted repository that was already answered shows only the notice line, until
    // Trust… sets m_reviewingTrust and the question shows again.
    const bool asking = untrusted && (!m_git.trustAnswered() || m_reviewingTrust);
    // Every entry, however many: the list scrolls, and the tooltip holds them all.
    const QStringList& unusual = m_git.unusual();
    // A trusted repository clears the list, so no stale entries linger for the next question.
    m_unusualList->setEntries(untrusted ? unusual : QStringList());
    // Only the folder's last path component goes into the title; with no repository open the empty
    // path gives an empty name.
    const QString name = QFileInfo(m_git.repoURL().value_or(QString())).fileName();
    m_trustTitle->setText(
        QStringLiteral("The repository \u201c%1\u201d is unusual. What git would run or reach from it:")
            .arg(RepositoryPrograms::visible(name, 80)));
    // The tooltip lists every unusual entry, one per line, so the one-line notice still gives
    // access to all of them.
    const QString whole =
        QStringLiteral("git does not run here until you trust it. Unusual here:\n") + unusual.join(u'\n');
    m_untrustedLine->setToolTip(untrusted ? plainToolTip(whole) : QString());
    m_untrustedText->setToolTip(m_untrustedLine->toolTip());
    m_trustQuestion->setVisible(asking);
    m_untrustedLine->setVisible(untrusted && !asking);
    m_trustCard->setVisible(untrusted);
    // Read-only status decides which actions are blocked, so the buttons re-sync too.
    syncBusy();
}

void SourceControlView::syncHeader() {
    m_branch->setText(SourceControlRules::branchTitle(m_git.branch(), m_git.inProgress()));
    const QString counts = SourceControlRules::aheadBehindText(m_git.ahead(), m_git.behind());
    m_aheadBehind->setText(counts);
    // An empty count text hides the label rather than leaving spacing for it.
    m_aheadBehind->setVisible(!counts.isEmpty());
    const QString warning =
        SourceControlRules::warningToolTip(m_git.inProgress(), m_git.conflictedFiles().size());
    m_conflictMark->setToolTip(warning);
    // The warning mark shows only when the rules produce tooltip text for the in-progress
    // operation or the conflicted-file count.
    m_conflictMark->setVisible(!warning.isEmpty());
}

void SourceControlView::syncBadges() {
    // Every button updates on each change, since one signal can move several counts.
    for (auto it = m_tabButtons.cbegin(); it != m_tabButtons.cend(); ++it)
        it.value()->setBadgeCount(SourceControlTabs::badgeCount(it.key(), m_git));
}

void SourceControlView::syncBusy() {
    // Actions wait while one runs; the busy state and Stop show once git takes a while.
    const bool busy = m_git.isBusy();
    const bool working = m_git.isWorking();
    m_busy->setVisible(working);
    m_stop->setVisible(working);
    // A read-only repository fetches, pulls and pushes nothing; Push needs a branch.
    const bool readOnly = m_git.isReadOnly();
    // A detached HEAD is recognised by the branch name "HEAD", the same test push() makes.
    const bool detached = m_git.branch() == QStringLiteral("HEAD");
    for (QPushButton* button : {m_fetch, m_pull, m_push}) {
        // Blocked buttons stay disabled even when idle, and detachment blocks only Push: a
        // detached, trusted, idle repository enables Fetch and Pull but not Push.
        const bool blocked = readOnly || (button == m_push && detached);
        button->setEnabled(!busy && !blocked);
        // Read-only wins in the tooltip, so a detached untrusted repository asks for trust first.
        button->setToolTip(readOnly                       ? QStringLiteral("Trust this repository first")
                           : button == m_push && detached ? QStringLiteral("Check out a branch to push.")
                                                          : QString());
    }
}

void SourceControlView::syncEmptyState() {
    const bool hasProject = m_state.currentProject().has_value();
    // Something named ".git" that is no repository: said, and never replaced by Initialize.
    const QString& why = m_git.noRepositoryReason();
    // No project gives the generic hint; a project with a reason shows the reason; a project
    // without one hides the hint, leaving Initialize if git allows it.
    m_emptyHint->setText(hasProject && !why.isEmpty() ? why
                                                      : QStringLiteral("Open a folder, or clone one below."));
    m_emptyHint->setVisible(!hasProject || !why.isEmpty());
    m_initialize->setVisible(hasProject && m_git.canInitialize());
}

void SourceControlView::syncPresence() {
    const bool open = m_git.repoURL().has_value();
    // The optional never equals a bool at first, so the first call always sets the page; later
    // calls act only on a real change, so the tab view is not rebuilt on every signal.
    if (m_showingRepository == open)
        return;
    m_showingRepository = open;
    m_body->setCurrentWidget(open ? m_repositoryView : m_emptyState);
    // The tab's view exists only while the tabs are shown; the selected tab stays.
    if (open)
        rebuildTabContent();
    else if (m_content)
        retireWidget(m_content);
}

void SourceControlView::selectTab(SourceControlTab tab) {
    // Reselecting the current tab keeps its existing view rather than rebuilding it.
    if (tab == m_tab)
        return;
    m_tab = tab;
    for (auto it = m_tabButtons.cbegin(); it != m_tabButtons.cend(); ++it)
        it.value()->setSelected(it.key() == tab);
    // With no repository shown, or none decided yet, only the choice is stored; syncPresence
    // builds the view once a repository opens.
    if (m_showingRepository == true)
        rebuildTabContent();
}

void SourceControlView::rebuildTabContent() {
    // The old view is retired before the new one is made, so the host never holds two tab views.
    if (m_content)
        retireWidget(m_content);
    QWidget* host = m_contentHost->parentWidget();
    switch (m_tab) {
    case SourceControlTab::changes:
        // ChangesTab reads and writes the commit message through this binding, so the text lives
        // here and survives tab switches and rebuilds.
        m_content = new ChangesTab(
            m_git,
            TextBinding{[this] { return m_commitMessage; },
                        [this](const QString& text) { m_commitMessage = text; }, this},
            [this](const QString& path, bool staged) { openDiff(path, staged); }, *m_dialogs, host);
        break;
    case SourceControlTab::history:
        // History reports a chosen commit back here, where the panel opens and owns the commit
        // sheet.
        m_content = new HistoryTab(
            m_git, [this](const QString& sha) { openCommit(sha); }, host);
        break;
    default:
        // The remaining four come from makeSourceControlTab; Changes and History, for which it
        // returns null, are built above.
        m_content = makeSourceControlTab(m_tab, m_git, *m_dialogs, host);
        break;
    }
    m_contentHost->addWidget(m_content);
    // Needed because a child created after its parent is already visible is not shown on its own.
    m_content->show();
}

void SourceControlView::showEvent(QShowEvent* event) {
    // Spontaneous show events come from the window system, such as un-minimising; only Qt's own
    // show of the panel triggers a repository sync.
    QWidget::showEvent(event);
    // Coming on screen, not a window returning from the minimised state.
    if (!event->spontaneous())
        syncRepo();
}

// MARK: actions

void SourceControlView::syncRepo() {
    // The project folder wins: with a project open and a document from elsewhere, the project's
    // repository opens.
    if (const std::optional<QUrl> project = m_state.currentProject()) {
        openFolder(project->toLocalFile());
        return;
    }
    // A document with no file URL changes nothing, leaving the open repository as it is.
    if (const DocumentPtr document = m_state.currentDocument(); document && !document->fileURL().isEmpty())
        openFolder(QFileInfo(document->fileURL().toLocalFile()).path());
}

void SourceControlView::openFolder(const QString& folder) {
    // A folder outside the open repository brings another one: a question about this one
    // closes now, before the other is open and its answer could reach it.
    const QString wanted = QDir::cleanPath(folder);
    const std::optional<QString> open = m_git.repoURL();
    // Adding '/' avoids false prefix matches: with /work/app open, /work/app/src keeps the
    // questions, but /work/app2 closes them.
    if (open && wanted != *open && !wanted.startsWith(*open + u'/'))
        m_dialogs->closeQuestions();
    m_git.open(folder);
}

// Each part of the repository state is refreshed by its own call; the panel redraws only through
// the signals wired in the constructor, not from here.
void SourceControlView::refresh() {
    m_git.refreshBranch();
    m_git.refreshStatus();
    m_git.refreshAheadBehind();
    m_git.refreshBranches();
    m_git.refreshRemotes();
    m_git.refreshStashes();
    m_git.refreshTags();
}

void SourceControlView::initializeRepository() {
    const std::optional<QUrl> project = m_state.currentProject();
    // The button is hidden without a project; this guard covers a direct call.
    if (!project)
        return;
    // The callback captures the service pointer rather than the panel, so it never touches the
    // panel's members.
    GitService* git = &m_git;
    // The new repository starts on a branch named main; a failure message goes to the service's
    // last error.
    m_git.initRepo(project->toLocalFile(), QStringLiteral("main"), [git](const GitOpResult& result) {
        if (result.isFailure())
            git->setLastError(result.message());
    });
}

// Each waits for what runs: a second start while the first is in flight would queue the same
// network work again.
void SourceControlView::fetch() {
    if (m_git.isBusy())
        return;
    m_git.fetch(std::nullopt, false);
}

void SourceControlView::pull() {
    if (m_git.isBusy())
        return;
    m_git.pull(true);
}

void SourceControlView::push() {
    if (m_git.isBusy())
        return;
    // On a detached HEAD git would push "HEAD", which a remote can have as a branch name.
    if (m_git.branch() == QStringLiteral("HEAD")) {
        // The refusal is reported through the last error, like any failed git action.
        m_git.setLastError(QStringLiteral("Check out a branch to push."));
        return;
    }
    // A branch the rules find without an upstream is pushed by name to the remote they choose;
    // otherwise a plain push names no branch.
    if (SourceControlRules::upstreamMissingForCurrent(m_git.branch(), m_git.branches(), m_git.remotes()))
        m_git.push(m_git.branch(), SourceControlRules::upstreamRemote(m_git.remotes()));
    else
        m_git.push(std::nullopt);
}

// MARK: sheets

void SourceControlView::openDiff(const QString& path, bool staged) {
    // Any earlier sheet closes first, so at most one diff sheet exists and m_diffPath names its
    // file.
    closeDiffSheet();
    m_diffPath = path;
    // Only this sheet's own closing may clear the path: a late call from an older sheet must not.
    auto self = std::make_shared<QPointer<DiffSheetView>>();
    auto* sheet = new DiffSheetView(
        path, staged, m_git,
        [this, self] {
            // A null pointer means that sheet is gone; a different m_diffSheet means a newer sheet
            // replaced it. Either way the call is ignored.
            if (*self && *self == m_diffSheet)
                closeDiffSheet();
        },
        this);
    *self = sheet;
    m_diffSheet = sheet;
    sheet->show();
}

void SourceControlView::closeDiffSheet() {
    // The path clears even when no sheet exists, so diffPath() is empty after any close.
    m_diffPath.reset();
    if (!m_diffSheet)
        return;
    QWidget* sheet = m_diffSheet;
    // The member is nulled before retiring, so a close callback reached during retirement sees a
    // mismatch and does nothing.
    m_diffSheet = nullptr;
    retireWidget(sheet);
}

void SourceControlView::openCommit(const QString& sha) {
    // Same pattern as openDiff: only the current commit sheet's own close may clear m_historySha.
    closeCommitSheet();
    m_historySha = sha;
    auto self = std::make_shared<QPointer<CommitDetailView>>();
    auto* sheet = new CommitDetailView(
        sha, m_git,
        [this, self] {
            if (*self && *self == m_commitSheet)
                closeCommitSheet();
        },
        *m_dialogs, this);
    *self = sheet;
    m_commitSheet = sheet;
    sheet->show();
}

void SourceControlView::closeCommitSheet() {
    m_historySha.reset();
    if (!m_commitSheet)
        return;
    QWidget* sheet = m_commitSheet;
    // Nulled first for the same reason as in closeDiffSheet.
    m_commitSheet = nullptr;
    retireWidget(sheet);
}

void SourceControlView::setShowCloneDialog(bool show) {
    // Same-value calls do nothing, so the binding and the finished handler can both report a close
    // without a second retire.
    if (m_showCloneDialog == show)
        return;
    m_showCloneDialog = show;
    syncCloneSheet();
}

// The panel's own clone sheet, apart from the one the main window shows for the menu.
void SourceControlView::syncCloneSheet() {
    // Builds only when wanted and absent, so clicking Clone twice still makes one sheet.
    if (m_showCloneDialog && !m_cloneSheet) {
        auto* sheet = new QDialog(this);
        sheet->setObjectName(QStringLiteral("panelCloneSheet"));
        sheet->setWindowTitle(QStringLiteral("Clone Repository"));
        // Window-modal: it blocks the window behind it but leaves other windows usable.
        sheet->setWindowModality(Qt::WindowModal);
        // The clone dialog reads and sets presentation through this binding, so it can dismiss the
        // sheet by setting it false.
        BoolBinding isPresented{[this] { return m_showCloneDialog; },
                                [this](bool shown) { setShowCloneDialog(shown); }};
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(WorkbenchPieces::makeCloneDialog(isPresented, m_git, sheet));
        // Escape or the window's close button dismiss the sheet: the flag follows.
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            // Compared with m_cloneSheet so a sheet already being retired, whose member was nulled
            // first, cannot reset the flag.
            if (sheet == m_cloneSheet)
                setShowCloneDialog(false);
        });
        m_cloneSheet = sheet;
        sheet->show();
    } else if (!m_showCloneDialog && m_cloneSheet) {
        QWidget* sheet = m_cloneSheet;
        m_cloneSheet = nullptr;
        // The retired sheet no longer matches m_cloneSheet, so its finished handler leaves the
        // flag alone.
        retireWidget(sheet);
    }
}
