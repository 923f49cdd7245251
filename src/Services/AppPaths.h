#pragma once

#include <QString>
#include <memory>

class QTemporaryDir;

// Where the application keeps and finds its files on this desktop.
namespace AppPaths {

// <GenericDataLocation>/KelvoEdit: the application's support folder.
QString applicationSupportDirectory();
// <GenericDataLocation>/KelvoEdit/Themes: JSON theme files.
QString themesDirectory();
// The application's cache folder.
QString cacheDirectory();
// The preferences file of UserDefaults::standard().
QString preferencesFile();
// The running executable.
QString applicationExecutable();
// The user's home folder.
QString homeDirectory();

// The folder for the editor's temporary work (code runs, builds): <XDG_RUNTIME_DIR>/kelvoedit,
// else <cache folder>/work, mode 0700, each folder from it up to the runtime or home folder the
// user's own and writable by nobody else, and every folder above that owned by root or the user
// and writable by neither the group nor others (a runtime folder below /tmp does not do). Empty
// (and *error says why) when there is none such.
QString privateWorkDirectory(QString* error = nullptr);
// Whether `path` and every folder above it up to `top` (both real paths) are folders of this
// user that neither the group nor others can write to.
bool isPrivateFolderChain(const QString& path, const QString& top);

// A new private folder (mode 0700) for temporary files of one use, inside
// privateWorkDirectory(); removed with the object. None (and *error says why) when it cannot be made.
std::unique_ptr<QTemporaryDir> makePrivateTemporaryDirectory(const QString& purpose,
                                                             QString* error = nullptr);

} // namespace AppPaths
