#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <functional>
#include <optional>

// Moves the editor, and if the user wishes its per-user data, to the Trash, then quits.
namespace UninstallService {

// What would be moved. On this desktop the application is its installed executable, plus the
// desktop entry that registers it; saved window state has no counterpart here, so `savedState`
// is always none and never listed.
struct Plan {
    std::optional<QUrl> appBundle;    // the running executable
    std::optional<QUrl> desktopEntry; // <XDG_DATA_HOME>/applications/kelvoedit.desktop
    std::optional<QUrl> supportDir;   // AppPaths::applicationSupportDirectory()
    std::optional<QUrl> cachesDir;    // AppPaths::cacheDirectory()
    std::optional<QUrl> preferences;  // AppPaths::preferencesFile()
    std::optional<QUrl> savedState;
};

// One entry of a plan, with the label the alert shows.
struct Item {
    QString label;
    QUrl url;
};

enum class Choice { cancel, keepUserData, removeEverything };

// The modal questions, the Trash and quitting, which tests replace.
struct Seams {
    // Shows the alert; "Cancel" is the default, so Return cancels.
    std::function<Choice(const QString& message, const QString& informativeText)> ask;
    // Moves one file or folder to the Trash; on failure, *error says why.
    std::function<bool(const QString& path, QString* error)> moveToTrash;
    // Tells the user which items stayed where they were.
    std::function<void(const QString& message, const QString& details)> reportFailures;
    // Asks about unsaved documents once a removal was chosen, before anything is moved;
    // false keeps everything (empty: nothing to ask).
    std::function<bool()> confirmUnsavedWork;
    // Stops every later write of the preferences, before they are moved away.
    std::function<void()> stopWritingSettings;
    // Asks the application to quit, in a later turn of the event loop.
    std::function<void()> quit;
};
Seams standardSeams();

Plan currentPlan();

// Whether `path` is a folder of the editor's own: its last component is "KelvoEdit". Any
// other folder (the cache location resolved to ~/.cache, say) is never listed or moved.
bool isOwnFolder(const QString& path);

// Every item of the plan that exists now, in the alert's order.
QList<Item> existingItems(const Plan& plan);
// "  • <label>: <path>" lines of the existing items, joined by line feeds.
QString itemsList(const Plan& plan);
// What a removal moves, in order: the per-user items unless kept, then the desktop entry,
// and the executable always last. Items that do not exist are left out.
QList<Item> itemsToMove(const Plan& plan, bool keepUserData);

// The whole flow, as "Uninstall KelvoStudio…" runs it.
void confirmAndRun(const Seams& seams = standardSeams());
// Moves the items to the Trash, reports those that could not be moved, then quits.
void performAndQuit(const Plan& plan, bool keepUserData, const Seams& seams = standardSeams());

inline const QString alertMessage = QStringLiteral("Move KelvoStudio to the Trash?");
QString alertInformativeText(const Plan& plan);

} // namespace UninstallService
