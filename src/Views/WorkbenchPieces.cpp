#include "WorkbenchPieces.h"

#include "App/AppState.h"
#include "Features/LearningMode/LearningModeSidePanel.h"
#include "Views/Placeholders/PlaceholderPanel.h"
#include "Views/Sidebar/SidebarView.h"
#include "Views/SourceControl/CloneDialog.h"
#include "Views/SourceControl/SourceControlView.h"
#include "Views/StatusBar/StatusBarView.h"
#include "Views/TabBar/TabBarView.h"
#include "Views/Terminal/TerminalView.h"
#include "Views/Toolbar/ToolbarView.h"

#include <QScrollArea>

namespace WorkbenchPieces {

using MainWindowLayout::Overlay;

QWidget* makeToolbar(AppState& state, const MenuServices& services, QWidget* parent) {
    return new ToolbarView(state, services, parent);
}

QWidget* makeSidebar(AppState& state, QWidget* parent) {
    return new SidebarView(state, parent);
}

QWidget* makeTabBar(AppState& state, QWidget* parent) {
    return new TabBarView(state, parent);
}

QWidget* makeStatusBar(AppState& state, QWidget* parent) {
    return new StatusBarView(state, parent);
}

QWidget* makeTerminal(QWidget* parent) {
    return new TerminalView(parent);
}

static_assert(LearningModeSidePanel::panelWidth == MainWindowLayout::lessonPanelWidth);

QWidget* makeLessonPanel(const LessonInfo& lessonInfo, CodeRunner& runner, QWidget* parent) {
    // A window too short for every section scrolls the panel rather than squeezing its
    // sections over one another; the panel keeps painting its own background.
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    auto* panel = new LearningModeSidePanel(lessonInfo, runner);
    area->setWidget(panel);
    panel->setAutoFillBackground(false);
    return area;
}

QWidget* makeOverlayPanel(Overlay overlay, AppState& state, QWidget* parent) {
    PlaceholderPanel* panel = nullptr;
    switch (overlay) {
    case Overlay::quickOpen:
        panel = new PlaceholderPanel(QStringLiteral("quickOpen"), QStringLiteral("Go to file…"), parent);
        panel->setOnEscape([&state] { state.setShowQuickOpen(false); });
        panel->setFixedSize(600, 120);
        break;
    case Overlay::search:
        panel = new PlaceholderPanel(QStringLiteral("searchOverlay"), QStringLiteral("Find"), parent);
        panel->setOnEscape([&state] { state.setShowSearch(false); });
        panel->setFixedSize(400, 100);
        break;
    case Overlay::goToLine:
        panel = new PlaceholderPanel(QStringLiteral("goToLine"), QStringLiteral("Go to Line"), parent);
        panel->setOnEscape([&state] { state.setShowGoToLine(false); });
        panel->setFixedSize(200, 90);
        break;
    }
    return panel;
}

QWidget* makeCloneDialog(BoolBinding isPresented, GitService& git, QWidget* parent) {
    return new CloneDialog(std::move(isPresented), git, parent);
}

QWidget* makeSourceControlPanel(AppState& state, QWidget* parent) {
    return new SourceControlView(state, parent);
}

} // namespace WorkbenchPieces
