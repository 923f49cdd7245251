#include "SourceControlTabs.h"

#include "Views/Placeholders/PlaceholderPanel.h"

QWidget* makeSourceControlTab(SourceControlTab tab, [[maybe_unused]] GitService& git, QWidget* parent) {
    switch (tab) {
    case SourceControlTab::branches:
        return new PlaceholderPanel(QStringLiteral("branchesTab"), QStringLiteral("Branches"), parent);
    case SourceControlTab::stashes:
        return new PlaceholderPanel(QStringLiteral("stashesTab"), QStringLiteral("Stashes"), parent);
    case SourceControlTab::tags:
        return new PlaceholderPanel(QStringLiteral("tagsTab"), QStringLiteral("Tags"), parent);
    case SourceControlTab::remotes:
        return new PlaceholderPanel(QStringLiteral("remotesTab"), QStringLiteral("Remotes"), parent);
    case SourceControlTab::changes:
    case SourceControlTab::history:
        break;
    }
    return nullptr;
}
