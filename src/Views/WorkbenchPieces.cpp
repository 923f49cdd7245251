#include "WorkbenchPieces.h"

#include "App/AppState.h"
#include "Features/LearningMode/LearningModeSidePanel.h"
#include "Views/Overlays/GoToLineView.h"
#include "Views/Overlays/QuickOpenView.h"
#include "Views/Overlays/SearchOverlay.h"
#include "Views/Placeholders/PlaceholderPanel.h"
#include "Views/Placeholders/TabBarPlaceholder.h"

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
    return new PlaceholderPanel(QStringLiteral("terminal"), QStringLiteral("Terminal"), parent);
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

QWidget* makeOverlayPanel(Overlay overlay, AppState& state, OverlayEditor& editor, QWidget* parent) {
    switch (overlay) {
    case Overlay::quickOpen:
        return new QuickOpenView(state, &editor, parent);
    case Overlay::search:
        return new SearchOverlay(state, editor, parent);
    case Overlay::goToLine:
        return new GoToLineView(state, editor, parent);
    }
    return nullptr;
}

QWidget* makeCloneDialog(BoolBinding isPresented, GitService& git, QWidget* parent) {
    return new CloneDialogPlaceholder(std::move(isPresented), git, parent);
}

QWidget* makeSourceControlPanel(AppState&, QWidget* parent) {
    return new PlaceholderPanel(QStringLiteral("sourceControlPanel"), QStringLiteral("Source Control"),
                                parent);
}

} // namespace WorkbenchPieces
