#pragma once

#include "Models/Document.h"

#include <QList>

class AppState;

// The "Save / Don't Save / Cancel" question the views ask before they close
// modified documents or quit. AppState's own close operations never ask.
namespace UnsavedChangesPrompt {

// Asks about `document` when it is modified or its file is gone from disk. Save saves it (Save As for an
// untitled one). True when the caller may go on: nothing to save, "Don't Save", or saved. False for "Cancel",
// a cancelled save panel or a failed write.
bool confirm(AppState& state, const DocumentPtr& document);
// Asks about each modified document in turn and stops at the first that holds.
bool confirm(AppState& state, const QList<DocumentPtr>& documents);

// The tab bar's close commands: ask, then close unless the user cancelled.
// Return whether the documents were closed.
bool closeTab(AppState& state, int index);
bool closeOtherTabs(AppState& state, int index);
bool closeAllTabs(AppState& state);

} // namespace UnsavedChangesPrompt
