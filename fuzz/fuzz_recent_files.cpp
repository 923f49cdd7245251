// The stored recent-files list is read back from the preferences file, which anything can
// have written: whatever its bytes, the list the editor shows holds only absolute paths of
// local files that exist (file: URLs without a host), at most ten of them, and reading it
// writes nothing back.
#include "App/AppState.h"
#include "FuzzSupport.h"
#include "Services/UserDefaults.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::application<QApplication>();
    static QTemporaryDir dir;
    // Two files that exist, so that some lists name real files.
    static const bool made = QFile(dir.path() + "/a.txt").open(QIODevice::WriteOnly) &&
                             QFile(dir.path() + "/b c.txt").open(QIODevice::WriteOnly);
    fuzzsupport::check(made);

    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    const QString file = dir.path() + QStringLiteral("/defaults.ini");
    QFile::remove(file);
    UserDefaults defaults(file);
    // The bytes as the stored value, and inside a JSON array next to real entries.
    for (const QByteArray& stored :
         {bytes, "[\"file://" + dir.path().toUtf8() + "/a.txt\"," + bytes + "]",
          "[\"file://" + dir.path().toUtf8() + "/b%20c.txt\",\"" + bytes + "\"]"}) {
        defaults.setData(QStringLiteral("recentFiles"), stored);
        AppState state(defaults);
        const QList<QUrl> recent = state.recentFiles();
        fuzzsupport::check(recent.size() <= 10);
        for (const QUrl& url : recent) {
            // A URL with a host names another machine's file ("file://e/" is not "/").
            fuzzsupport::check(url.isLocalFile() && url.host().isEmpty());
            const QString path = url.toLocalFile();
            fuzzsupport::check(QDir::isAbsolutePath(path) && QFileInfo::exists(path));
        }
        fuzzsupport::check(defaults.data(QStringLiteral("recentFiles")) == stored);
    }
    return 0;
}
