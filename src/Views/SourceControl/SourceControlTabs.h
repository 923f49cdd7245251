#pragma once

#include "SourceControlTab.h"

class GitService;
class SourceControlDialogs;
class QWidget;

// The view of the Branches, Stashes, Tags or Remotes tab, made anew each time the tab is
// selected. (Changes and History need more from the panel; it makes them itself.)
QWidget* makeSourceControlTab(SourceControlTab tab, GitService& git, SourceControlDialogs& dialogs,
                              QWidget* parent);
