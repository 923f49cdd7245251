#pragma once

#include <QString>

// Shows a file in the desktop's file manager. Nothing here waits for the file manager.
namespace FileReveal {

enum class Step { showItem, openFolder, nothing };

// What revealing `path` comes to: the file selected in its folder while it exists, else
// its folder opened while that exists, else nothing.
Step plan(const QString& path);

// Asks the file manager over D-Bus (org.freedesktop.FileManager1.ShowItems) without waiting
// for it; when it cannot be asked or answers with an error, opens the folder instead.
void reveal(const QString& path);

} // namespace FileReveal
