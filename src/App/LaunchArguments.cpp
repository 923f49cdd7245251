#include "LaunchArguments.h"

#include "App/SnippetLink.h"
#include "Services/PathUtilities.h"

#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <unistd.h>

namespace LaunchArguments {

namespace {

bool isExactText(const QByteArray& bytes) {
    return QString::fromUtf8(bytes).toUtf8() == bytes;
}

// Links and URLs are text by nature; only paths are names on the disk.
bool isLinkOrURL(const QString& text) {
    static const QRegularExpression url(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
    return SnippetLink::isSnippetLink(text) || text.startsWith(QLatin1String("file:")) ||
           url.match(text).hasMatch();
}

QString targetText(const QByteArray& raw, const QByteArray& workingDirectory, bool workingDirectoryIsText) {
    const QString text = QString::fromUtf8(raw);
    const bool relative = !raw.startsWith('/');
    if (isLinkOrURL(text) || (isExactText(raw) && (!relative || workingDirectoryIsText)))
        return text;
    const QByteArray absolute = PathUtilities::cleanPath(relative ? workingDirectory + '/' + raw : raw);
    return PathUtilities::fileURL(absolute).toString(QUrl::FullyEncoded);
}

QByteArray currentDirectory() {
    QByteArray buffer(4096, Qt::Uninitialized);
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    return QByteArray(buffer.constData());
}

} // namespace

QStringList fromCommandLine(int argc, const char* const* argv) {
    return fromCommandLine(argc, argv, currentDirectory());
}

QStringList fromCommandLine(int argc, const char* const* argv, const QByteArray& workingDirectory) {
    const bool workingDirectoryIsText = isExactText(workingDirectory);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments.append(targetText(QByteArray(argv[i]), workingDirectory, workingDirectoryIsText));
    return arguments;
}

} // namespace LaunchArguments
