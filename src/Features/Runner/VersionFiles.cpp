/*
 * Checks the version files at and above a run folder for names that are not plain versions.
 * refusal walks from the cleaned folder up to the root, hands each of the four file names to
 * fileRefusal at every level, and stops at the first refusal. fileRefusal reads a bounded prefix,
 * drops "#" comments and gives each space- or tab-separated word to isPlainVersion.
 */
#include "VersionFiles.h"

#include "Services/PlainLine.h"

#include <QDir>
#include <QFile>
#include <QStringList>

namespace VersionFiles {

namespace {

const char* const fileNames[] = {".python-version", ".ruby-version", ".node-version", ".tool-versions"};

// More than any version file holds; the rest of a larger one is still a version manager's to read,
// so a file this long is refused rather than read in part.
constexpr qint64 readLimit = 64 * 1024;

std::optional<QString> fileRefusal(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt; // missing, or unreadable to the shim as well
    // One byte past the limit tells the cases apart: a file of exactly 64 KiB is checked, and one
    // byte more is refused.
    const QByteArray bytes = file.read(readLimit + 1);
    if (bytes.size() > readLimit)
        return QStringLiteral("The version file ") + PlainLine::from(path) +
               QStringLiteral(" is too long to check.");
    const QStringList lines = QString::fromUtf8(bytes).split(u'\n');
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QStringView line = lines[i];
        // Only the text before the first "#" is checked, so "3.12 # main" checks "3.12".
        if (const qsizetype hash = line.indexOf(u'#'); hash >= 0)
            line = line.first(hash);
        for (QStringView word : line.split(u' ', Qt::SkipEmptyParts)) {
            word = word.trimmed();
            for (QStringView part : word.split(u'\t', Qt::SkipEmptyParts))
                if (!isPlainVersion(part.trimmed()))
                    return QStringLiteral("The version file ") + PlainLine::from(path) +
                           QStringLiteral(" names \u201C") + PlainLine::from(part.trimmed()) +
                           QStringLiteral("\u201D on line ") + QString::number(i + 1) +
                           QStringLiteral(
                               ", which could make a version manager start a program from outside its own "
                               "folder. Only plain version names are accepted.");
        }
    }
    return std::nullopt;
}

} // namespace

bool isPlainVersion(QStringView word) {
    // A part that trims to nothing passes, such as a CR left over from a CR LF line.
    if (word.isEmpty())
        return true;
    if (word.startsWith(u'/') || word.startsWith(u'~') || word.contains(u':') || word.contains(u'\\'))
        return false;
    // ".." counts only as a whole piece: "../x" and "a/../b" fail, while "1..2" passes.
    for (QStringView part : word.split(u'/'))
        if (part == u"..")
            return false;
    for (QChar c : word)
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
    return true;
}

std::optional<QString> refusal(const QString& folder) {
    if (!folder.startsWith(u'/'))
        return std::nullopt;
    // cleanPath resolves "." and ".." first, so "/a/b/../c" starts at "/a/c". The walk also ends
    // with none when cdUp cannot enter the parent.
    for (QDir dir(QDir::cleanPath(folder));;) {
        for (const char* name : fileNames)
            if (std::optional<QString> why = fileRefusal(dir.filePath(QLatin1String(name))))
                return why;
        if (dir.isRoot() || !dir.cdUp())
            return std::nullopt;
    }
}

} // namespace VersionFiles
