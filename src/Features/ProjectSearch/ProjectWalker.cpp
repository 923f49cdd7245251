#include "ProjectWalker.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {

struct Entry {
    QByteArray name;
    bool isDirectory;
};

// The folder's entries, read whole before any is visited, so only one folder is open
// at a time however deep the tree.
// Only the root may be a link to a folder (the user chose it so).
bool readFolder(const QByteArray& path, bool isRoot, std::vector<Entry>& entries) {
    const QByteArray openPath = path.isEmpty() ? QByteArray("/") : path;
    const int fd =
        ::open(openPath.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC | (isRoot ? 0 : O_NOFOLLOW));
    if (fd < 0)
        return false;
    DIR* dir = ::fdopendir(fd);
    if (!dir) {
        ::close(fd);
        return false;
    }
    while (const dirent* entry = ::readdir(dir)) {
        if (entry->d_name[0] == '.')
            continue;
        unsigned char type = entry->d_type;
        if (type == DT_UNKNOWN) {
            struct stat st;
            if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0)
                continue;
            type = S_ISDIR(st.st_mode) ? DT_DIR : S_ISREG(st.st_mode) ? DT_REG : DT_UNKNOWN;
        }
        if (type == DT_DIR || type == DT_REG)
            entries.push_back({QByteArray(entry->d_name), type == DT_DIR});
    }
    ::closedir(dir);
    return true;
}

bool walk(const QByteArray& folder, bool isRoot, const std::function<bool(const QByteArray&)>& onFile) {
    std::vector<Entry> entries;
    readFolder(folder, isRoot, entries); // an unreadable subfolder is passed over
    for (const Entry& entry : entries) {
        const QByteArray path = folder + '/' + entry.name;
        if (entry.isDirectory) {
            if (!walk(path, false, onFile))
                return false;
        } else if (!onFile(path)) {
            return false;
        }
    }
    return true;
}

} // namespace

bool walkProject(const QByteArray& rootPath, const std::function<bool(const QByteArray& path)>& onFile) {
    QByteArray root = rootPath;
    while (root.size() > 1 && root.endsWith('/'))
        root.chop(1);
    struct stat st;
    if (::stat(root.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return false;
    walk(root == "/" ? QByteArray() : root, true, onFile);
    return true;
}
