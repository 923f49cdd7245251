#include "UnsavedChangesPrompt.h"

#include "App/AppState.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"

namespace UnsavedChangesPrompt {

bool confirm(AppState& state, const DocumentPtr& document) {
    // A save being written decides whether anything is left to ask about.
    if (state.isSaving(document))
        state.waitForSaves();
    if (!state.hasUnsavedWork(document))
        return true;
    // A file gone from disk leaves its text only here, edited or not.
    const QString gone = document->deletedOnDisk() || !document->linkedOnDisk().isEmpty()
                             ? OpenFilesOnDisk::diskNote(*document)
                             : QString();
    const UnsavedChangesAnswer answer =
        gone.isEmpty() ? state.filePanels().askToSaveChanges(document->displayName())
                       : state.filePanels().askToSaveGoneFile(document->displayName(), gone);
    switch (answer) {
    case UnsavedChangesAnswer::save:
        return state.saveDocument(document);
    case UnsavedChangesAnswer::dontSave:
        return true;
    case UnsavedChangesAnswer::cancel:
        return false;
    }
    return false;
}

bool confirm(AppState& state, const QList<DocumentPtr>& documents) {
    // Quitting and closing wait for the saves in flight, also of tabs closed since.
    state.waitForSaves();
    for (const DocumentPtr& document : documents) {
        if (!confirm(state, document))
            return false;
    }
    return true;
}

bool closeTab(AppState& state, int index) {
    if (index < 0 || index >= state.documents().size())
        return false;
    const DocumentPtr document = state.documents()[index];
    if (!confirm(state, document))
        return false;
    // Waiting for a save lets tabs come in meanwhile: the tab is found again.
    const int now = int(state.documents().indexOf(document));
    if (now < 0)
        return false;
    state.closeTab(now);
    return true;
}

bool closeOtherTabs(AppState& state, int index) {
    if (index < 0 || index >= state.documents().size())
        return false;
    QList<DocumentPtr> others = state.documents();
    const DocumentPtr kept = others.takeAt(index);
    if (!confirm(state, others))
        return false;
    // Saving may not move tabs, but find the kept one again rather than trust the index.
    const int keptIndex = int(state.documents().indexOf(kept));
    state.closeOtherTabs(keptIndex);
    return keptIndex >= 0;
}

bool closeAllTabs(AppState& state) {
    if (!confirm(state, state.documents()))
        return false;
    state.closeAllTabs();
    return true;
}

} // namespace UnsavedChangesPrompt
