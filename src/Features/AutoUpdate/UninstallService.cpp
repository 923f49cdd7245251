/*
 * Builds the list of the editor's files and folders, asks the user what to remove, moves the
 * chosen items to the Trash and quits. currentPlan gathers the candidate paths, and existingItems
 * and itemsToMove filter them through the fields table. confirmAndRun and performAndQuit drive the
 * flow through a Seams value whose functions tests replace. Existence is checked again whenever a
 * list is built, so the alert and the move each see the filesystem as it is at that moment.
 */
#include "UninstallService.h"

#include "PlainMessageBox.h"
#include "Services/AppPaths.h"
#include "Services/Trash.h"
#include "Services/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QWidget>

namespace UninstallService {

namespace {

// An empty path, as a location lookup may return, becomes none rather than a URL for an empty
// path.
std::optional<QUrl> fileUrl(const QString& path) {
    if (path.isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(path);
}

// None, or a path that is not on disk, counts as absent.
bool exists(const std::optional<QUrl>& url) {
    return url && QFileInfo::exists(url->toLocalFile());
}

// The plan's fields in the alert's order; user data is what "Keep User Data" keeps.
struct Field {
    const char* label;
    // Pointer to the Plan member this field reads, so one table serves every field.
    std::optional<QUrl> Plan::*url;
    bool userData;
    bool ownFolder; // a folder that must be the editor's own
};
// The table's order is the alert's order. itemsToMove walks it backwards for the application's own
// items, which puts "App bundle" last.
constexpr Field fields[] = {
    {"App bundle", &Plan::appBundle, false, false},
    {"Desktop entry", &Plan::desktopEntry, false, false},
    {"Application Support", &Plan::supportDir, true, true},
    {"Caches", &Plan::cachesDir, true, true},
    {"Preferences", &Plan::preferences, true, false},
    {"Saved state", &Plan::savedState, true, false},
};

void appendIfExists(QList<Item>& items, const Plan& plan, const Field& field) {
    if (!exists(plan.*field.url))
        return;
    // Moving a folder that only happens to be where a setting points could take the user's
    // own files with it.
    if (field.ownFolder && !isOwnFolder((plan.*field.url)->toLocalFile()))
        return;
    items.append({QString::fromLatin1(field.label), *(plan.*field.url)});
}

QString bulletLine(const Item& item) {
    return QStringLiteral("  \u2022 ") + item.label + QStringLiteral(": ") + item.url.toLocalFile();
}

// Any way of closing the box other than the two removal buttons returns cancel, Escape included.
Choice askWithMessageBox(const QString& message, const QString& informativeText) {
    QMessageBox box(QApplication::activeWindow());
    box.setObjectName("uninstallAlert");
    preparePlainMessageBox(box, QMessageBox::Warning, message, informativeText);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    QPushButton* keep = box.addButton(QStringLiteral("Keep User Data, Remove App"), QMessageBox::ActionRole);
    QPushButton* everything =
        box.addButton(QStringLiteral("Remove Everything"), QMessageBox::DestructiveRole);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == keep)
        return Choice::keepUserData;
    if (box.clickedButton() == everything)
        return Choice::removeEverything;
    return Choice::cancel;
}

void showFailures(const QString& message, const QString& details) {
    QMessageBox box(QApplication::activeWindow());
    preparePlainMessageBox(box, QMessageBox::Warning, message, details);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

// Deferred by a zero timer, so quitting starts only after the current call, such as a message
// box's exec, has returned to the event loop.
void quitApplication() {
    QTimer::singleShot(0, qApp, [] {
        // Closing the windows first lets the main window ask about unsaved documents; when the
        // user keeps one open, the application keeps running.
        QApplication::closeAllWindows();
        for (QWidget* window : QApplication::topLevelWidgets())
            if (window->isVisible())
                return;
        QCoreApplication::quit();
    });
}

} // namespace

// Leaves confirmUnsavedWork empty, so confirmAndRun asks nothing extra. Unsaved documents come up
// when quitApplication closes the windows.
Seams standardSeams() {
    return {
        askWithMessageBox, Trash::moveToTrash, showFailures, {}, [] { UserDefaults::standard().freeze(); },
        quitApplication};
}

// cleanPath drops a trailing slash, so "/home/u/.config/KelvoEdit/" still ends in "KelvoEdit". The
// comparison is case-sensitive, so a folder named "kelvoedit" fails.
bool isOwnFolder(const QString& path) {
    return QFileInfo(QDir::cleanPath(path)).fileName() == QLatin1String("KelvoEdit");
}

Plan currentPlan() {
    Plan plan;
    plan.appBundle = fileUrl(AppPaths::applicationExecutable());
    const QString applications = QStandardPaths::writableLocation(QStandardPaths::ApplicationsLocation);
    // With no applications location there is no desktop entry; savedState is never set here.
    if (!applications.isEmpty())
        plan.desktopEntry = fileUrl(applications + QStringLiteral("/kelvoedit.desktop"));
    plan.supportDir = fileUrl(AppPaths::applicationSupportDirectory());
    plan.cachesDir = fileUrl(AppPaths::cacheDirectory());
    plan.preferences = fileUrl(AppPaths::preferencesFile());
    return plan;
}

QList<Item> existingItems(const Plan& plan) {
    QList<Item> items;
    for (const Field& field : fields)
        appendIfExists(items, plan, field);
    return items;
}

QString itemsList(const Plan& plan) {
    QStringList lines;
    for (const Item& item : existingItems(plan))
        lines.append(bulletLine(item));
    return lines.join(u'\n');
}

// Example: with every item present and keepUserData false, the order is Application Support,
// Caches, Preferences, Desktop entry, then App bundle. With keepUserData true, only the last two
// remain.
QList<Item> itemsToMove(const Plan& plan, bool keepUserData) {
    QList<Item> items;
    if (!keepUserData)
        for (const Field& field : fields)
            if (field.userData)
                appendIfExists(items, plan, field);
    // The application itself goes last, its executable at the very end.
    for (auto field = std::rbegin(fields); field != std::rend(fields); ++field)
        if (!field->userData)
            appendIfExists(items, plan, *field);
    return items;
}

QString alertInformativeText(const Plan& plan) {
    return QStringLiteral("This will move the KelvoStudio app and its user data to the Trash. You can drag "
                          "them back out if you change your mind.\n\nThe following will be moved:\n") +
           itemsList(plan);
}

void confirmAndRun(const Seams& seams) {
    // The plan is taken once. The alert lists what exists now, and the move filters the same plan
    // again, so anything removed in between is skipped.
    const Plan plan = currentPlan();
    const Choice choice = seams.ask(alertMessage, alertInformativeText(plan));
    if (choice == Choice::cancel)
        return;
    // Saving a document may write settings: that happens before they are removed, or not at all.
    if (seams.confirmUnsavedWork && !seams.confirmUnsavedWork())
        return;
    performAndQuit(plan, choice == Choice::keepUserData, seams);
}

void performAndQuit(const Plan& plan, bool keepUserData, const Seams& seams) {
    // Only a full removal freezes the settings, since the preferences file stays when user data is
    // kept.
    if (!keepUserData && seams.stopWritingSettings)
        seams.stopWritingSettings();
    QStringList failures;
    // A failed move does not stop the loop; every remaining item is still tried.
    for (const Item& item : itemsToMove(plan, keepUserData)) {
        QString error;
        // Example failure line: "  • Caches: /home/u/.cache/KelvoEdit (Permission denied)".
        // Without an error text, the parentheses are left out.
        if (!seams.moveToTrash(item.url.toLocalFile(), &error))
            failures.append(bulletLine(item) +
                            (error.isEmpty() ? QString() : QStringLiteral(" (") + error + u')'));
    }
    if (!failures.isEmpty())
        seams.reportFailures(QStringLiteral("Some items could not be moved to the Trash."),
                             failures.join(u'\n'));
    // Quitting follows even when some items failed, after the report has been dismissed.
    seams.quit();
}

} // namespace UninstallService
