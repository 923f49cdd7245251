/*
 * One factory per workbench piece; each builds its concrete view from the state or services given
 * and returns a plain QWidget. The caller parents, places and retires that widget without knowing
 * its type.
 */
#include "WorkbenchPieces.h"

#include "App/AppState.h"
#include "Features/LearningMode/LearningModeSidePanel.h"
#include "Views/Overlays/GoToLineView.h"
#include "Views/Overlays/QuickOpenView.h"
#include "Views/Overlays/SearchOverlay.h"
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

// The layout reserves lessonPanelWidth for this panel, so the build fails if the panel's own width
// ever drifts from it.
static_assert(LearningModeSidePanel::panelWidth == MainWindowLayout::lessonPanelWidth);

// The scroll area is what is returned, so the caller positions and retires the area, and the panel
// goes along inside it.
QWidget* makeLessonPanel(const LessonInfo& lessonInfo, CodeRunner& runner, QWidget* parent) {
    // A window too short for every section scrolls the panel rather than squeezing its
    // sections over one another; the panel keeps painting its own background.
    auto* area = new QScrollArea(parent);
    area->setFrameShape(QFrame::NoFrame);
    // With widgetResizable on and no horizontal bar, the panel always matches the viewport's width
    // and scrolls only vertically.
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidgetResizable(true);
    area->setAutoFillBackground(false);
    area->viewport()->setAutoFillBackground(false);
    // Built without a parent; setWidget reparents it into the area's viewport.
    auto* panel = new LearningModeSidePanel(lessonInfo, runner);
    area->setWidget(panel);
    // This has to come after setWidget, which switches auto fill on for the widget it takes.
    panel->setAutoFillBackground(false);
    return area;
}

QWidget* makeOverlayPanel(Overlay overlay, AppState& state, OverlayEditor& editor, QWidget* parent) {
    switch (overlay) {
    case Overlay::quickOpen:
        // Quick open gets the editor by pointer; the other two take it by reference.
        return new QuickOpenView(state, &editor, parent);
    case Overlay::search:
        return new SearchOverlay(state, editor, parent);
    case Overlay::goToLine:
        return new GoToLineView(state, editor, parent);
    }
    // Reached only for a value outside the enumerators, since every case returns.
    return nullptr;
}

QWidget* makeCloneDialog(BoolBinding isPresented, GitService& git, QWidget* parent) {
    return new CloneDialog(std::move(isPresented), git, parent);
}

QWidget* makeSourceControlPanel(AppState& state, QWidget* parent) {
    return new SourceControlView(state, parent);
}

} // namespace WorkbenchPieces
