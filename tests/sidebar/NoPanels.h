#pragma once

#include "App/FilePanels.h"

// Panels that choose nothing and never keep a document: the sidebar tests open projects
// through the application state, never through a picker.
class NoPanels : public FilePanels {
public:
    QList<QUrl> chooseFilesAndFolders() override { return {}; }
    std::optional<QUrl> chooseSaveLocation() override { return std::nullopt; }
    UnsavedChangesAnswer askToSaveChanges(const QString&) override { return UnsavedChangesAnswer::dontSave; }
    std::optional<QUrl> chooseFolder() override { return std::nullopt; }
};
