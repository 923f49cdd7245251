#include "UnsavedChangesPrompt.h"

#include "App/AppState.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"

namespace UnsavedChangesPrompt {

bool confirm(AppState& state, const DocumentPtr& document) {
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
    for (const DocumentPtr& document : documents) {
        if (!confirm(state, document))
            return false;
    }
    return true;
}

bool closeTab(AppState& state, int index) {
    if (index < 0 || index >= state.documents().size())
        return false;
    if (!confirm(state, state.documents()[index]))
        return false;
    state.closeTab(index);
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
