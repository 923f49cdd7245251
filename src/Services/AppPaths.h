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

// A new private folder (mode 0700) for temporary files of one use; removed with the object.
std::unique_ptr<QTemporaryDir> makePrivateTemporaryDirectory(const QString& purpose);

} // namespace AppPaths
