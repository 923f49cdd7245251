/*
 * Turns the raw argv bytes into launch arguments. An argument whose decoded text re-encodes to the
 * same bytes, or that is a link or URL, stays as text. Any other argument becomes an absolute
 * file: URL of its exact bytes, resolved against the working folder read with getcwd. Results
 * holding a NUL, either literally or percent-encoded in a URL, go to the refused list instead.
 */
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
    // Checks the round trip: "caf\xE9" decodes with a replacement character that re-encodes to
    // different bytes, so the result is false.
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
    // A relative path stays text only if the working folder is exact text too; otherwise joining
    // the two as text would lose bytes.
    if (isLinkOrURL(text) || (isExactText(raw) && (!relative || workingDirectoryIsText)))
        return text;
    const QByteArray absolute = PathUtilities::cleanPath(relative ? workingDirectory + '/' + raw : raw);
    return PathUtilities::fileURL(absolute).toString(QUrl::FullyEncoded);
}

QByteArray currentDirectory() {
    QByteArray buffer(4096, Qt::Uninitialized);
    // Doubles the buffer on ERANGE. Any other failure gives empty bytes, which count as exact
    // text, so relative text arguments then stay as typed.
    while (!::getcwd(buffer.data(), size_t(buffer.size()))) {
        if (errno != ERANGE)
            return {};
        buffer.resize(buffer.size() * 2);
    }
    // Copying from constData stops at getcwd's terminating NUL, which trims the buffer to the
    // path.
    return QByteArray(buffer.constData());
}

} // namespace

bool holdsNul(const QString& argument) {
    if (argument.contains(QChar(0)))
        return true;
    // A plain path may hold "%00" in its name; only a URL's text is decoded.
    return isLinkOrURL(argument) && !SnippetLink::isSnippetLink(argument) &&
           QByteArray::fromPercentEncoding(argument.toUtf8()).contains('\0');
}

QStringList fromCommandLine(int argc, const char* const* argv, QStringList* refused) {
    return fromCommandLine(argc, argv, currentDirectory(), refused);
}

QStringList fromCommandLine(int argc, const char* const* argv, const QByteArray& workingDirectory,
                            QStringList* refused) {
    const bool workingDirectoryIsText = isExactText(workingDirectory);
    QStringList arguments;
    for (int i = 1; i < argc; ++i) {
        const QString text = targetText(QByteArray(argv[i]), workingDirectory, workingDirectoryIsText);
        if (!holdsNul(text))
            arguments.append(text);
        else if (refused)
            refused->append(text);
    }
    return arguments;
}

} // namespace LaunchArguments
