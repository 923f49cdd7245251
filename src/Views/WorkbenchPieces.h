#pragma once

#include "App/MenuCommands.h"
#include "Models/LessonInfo.h"
#include "Views/BoolBinding.h"
#include "Views/MainWindowLayout.h"

class AppState;
class CodeRunner;
class GitService;
class OverlayEditor;
class QWidget;

// The pieces that the main window hosts but other parts of the workbench provide. Each
// is made here, in one place, so that a finished view replaces its stand-in by changing
// one line.
namespace WorkbenchPieces {

QWidget* makeToolbar(AppState& state, const MenuServices& services, QWidget* parent);
QWidget* makeSidebar(AppState& state, QWidget* parent);
QWidget* makeTabBar(AppState& state, QWidget* parent);
QWidget* makeStatusBar(AppState& state, QWidget* parent);
QWidget* makeTerminal(QWidget* parent);
QWidget* makeLessonPanel(const LessonInfo& lessonInfo, CodeRunner& runner, QWidget* parent);
// The panel of an overlay, fresh each time (nothing typed into one survives its closing);
// find and go to line work on the current document through `editor`.
QWidget* makeOverlayPanel(MainWindowLayout::Overlay overlay, AppState& state, OverlayEditor& editor,
                          QWidget* parent);
QWidget* makeCloneDialog(BoolBinding isPresented, GitService& git, QWidget* parent);
// The sidebar's Source Control panel.
QWidget* makeSourceControlPanel(AppState& state, QWidget* parent);

} // namespace WorkbenchPieces
