#pragma once

#include <QString>
#include <QUrl>
#include <functional>

// Shows a file in the desktop's file manager. Nothing here waits for the file manager.
namespace FileReveal {

enum class Step { showItem, openFolder, nothing };

// What revealing `path` comes to: the file selected in its folder while it exists, else
// its folder opened while that exists, else nothing.
Step plan(const QString& path);

// The ways to reach the file manager; tests put their own in place.
struct Desktop {
    // Asks for `path` to be shown selected and calls `answered` once: false when nothing
    // could be asked or the file manager said no (not when it is merely slow).
    std::function<void(const QString& path, std::function<void(bool shown)> answered)> showItem;
    // Opens a folder in whatever application opens folders; false when none could.
    std::function<bool(const QUrl& folder)> openFolder;
};
// The session bus (org.freedesktop.FileManager1.ShowItems) and the desktop's URL handler.
Desktop systemDesktop();

// Shows the file, else opens its folder. When neither happens the user is told why in the
// window (a user notice), not only in the log.
void reveal(const QString& path, const Desktop& desktop = systemDesktop());

} // namespace FileReveal
