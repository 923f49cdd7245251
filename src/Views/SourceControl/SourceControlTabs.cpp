/*
 * Builds a fresh view for the Branches, Stashes, Tags or Remotes tab, each given the panel's git
 * service, dialogs and parent.
 */
#include "SourceControlTabs.h"

#include "BranchesTab.h"
#include "RemotesTab.h"
#include "StashesTab.h"
#include "TagsTab.h"

QWidget* makeSourceControlTab(SourceControlTab tab, GitService& git, SourceControlDialogs& dialogs,
                              QWidget* parent) {
    switch (tab) {
    case SourceControlTab::branches:
        return new BranchesTab(git, parent, &dialogs);
    case SourceControlTab::stashes:
        return new StashesTab(git, parent, &dialogs);
    case SourceControlTab::tags:
        return new TagsTab(git, parent, &dialogs);
    case SourceControlTab::remotes:
        return new RemotesTab(git, parent, &dialogs);
    case SourceControlTab::changes:
    case SourceControlTab::history:
        break;
    }
    // Changes and History yield null here; SourceControlView builds those two itself and sends
    // only the other four.
    return nullptr;
}
