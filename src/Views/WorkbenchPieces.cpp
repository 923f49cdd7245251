#include "WorkbenchPieces.h"

#include "App/AppState.h"
#include "Features/LearningMode/LearningModeSidePanel.h"
#include "Views/Placeholders/PlaceholderPanel.h"
#include "Views/Placeholders/TabBarPlaceholder.h"
#include "Views/Terminal/TerminalView.h"

#include <QScrollArea>

namespace WorkbenchPieces {

using MainWindowLayout::Overlay;

QWidget* makeToolbar(AppState&, QWidget* parent) {
    return new PlaceholderPanel(QStringLiteral("toolbar"), QString(), parent);
}

QWidget* makeSidebar(AppState&, QWidget* parent) {
    return new PlaceholderPanel(QStringLiteral("sidebar"), QStringLiteral("Explorer"), parent);
}

QWidget* makeTabBar(AppState& state, QWidget* parent) {
    return new TabBarPlaceholder(state, parent);
}

QWidget* makeStatusBar(AppState&, QWidget* parent) {
    return new PlaceholderPanel(QStringLiteral("statusBar"), QString(), parent);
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
    return new CloneDialogPlaceholder(std::move(isPresented), git, parent);
}

QWidget* makeSourceControlPanel(AppState&, QWidget* parent) {
    return new PlaceholderPanel(QStringLiteral("sourceControlPanel"), QStringLiteral("Source Control"),
                                parent);
}

} // namespace WorkbenchPieces
