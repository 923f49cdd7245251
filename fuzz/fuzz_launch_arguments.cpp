// Command lines of any bytes: every argument, one that starts with "-" too, is a target,
// either the argument's own text (a link, a URL or a path that is exact UTF-8) or the
// absolute file: URL of the argument's own bytes; none is dropped.
#include "App/LaunchArguments.h"
#include "FuzzSupport.h"
#include "Services/PathUtilities.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The first piece is the working folder, the others the arguments.
    QList<QByteArray> pieces = bytes.split('\0');
    const QByteArray workingDirectory = "/home/user/" + pieces.takeFirst();
    std::vector<const char*> argv{"KelvoEdit"};
    for (const QByteArray& piece : pieces)
        argv.push_back(piece.constData());

    const QStringList arguments =
        LaunchArguments::fromCommandLine(int(argv.size()), argv.data(), workingDirectory);
    fuzzsupport::check(arguments.size() == pieces.size());
    for (qsizetype i = 0; i < pieces.size(); ++i) {
        const QByteArray& raw = pieces[i];
        const QString& argument = arguments[i];
        if (QString::fromUtf8(raw) == argument)
            continue;
        // Otherwise the argument's bytes, made absolute, as a file: URL.
        const QUrl url(argument, QUrl::StrictMode);
        fuzzsupport::check(url.isLocalFile());
        const QByteArray path = PathUtilities::nativePath(url);
        fuzzsupport::check(path.startsWith('/'));
        const QByteArray absolute = raw.startsWith('/') ? raw : workingDirectory + '/' + raw;
        fuzzsupport::check(path == PathUtilities::cleanPath(absolute));
    }

    return 0;
}
