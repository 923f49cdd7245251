#include "LaunchArguments.h"

#include "App/SnippetLink.h"
#include "Services/PathUtilities.h"

#include <QRegularExpression>
#include <QUrl>
#include <cerrno>
#include <unistd.h>

namespace LaunchArguments {

namespace {

Parsed::Action optionAction(const QString& argument) {
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
        return Parsed::Action::help;
    if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
        return Parsed::Action::version;
    return Parsed::Action::error;
}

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
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const QByteArray raw(argv[i]);
        // Options (and the "--" that ends them) stay as they are, for parse() to read.
        const bool option = !optionsEnded && raw.startsWith('-') && raw != "-";
        if (option && raw == "--")
            optionsEnded = true;
        arguments.append(option ? QString::fromUtf8(raw)
                                : targetText(raw, workingDirectory, workingDirectoryIsText));
    }
    return arguments;
}

Parsed parse(const QStringList& arguments) {
    Parsed parsed;
    bool optionsEnded = false;
    for (const QString& argument : arguments) {
        if (!optionsEnded && argument == QLatin1String("--")) {
            optionsEnded = true;
            continue;
        }
        if (optionsEnded || !argument.startsWith(u'-') || argument == QLatin1String("-")) {
            parsed.targets.append(argument);
            continue;
        }
        const Parsed::Action action = optionAction(argument);
        if (action == Parsed::Action::error)
            return {Parsed::Action::error, {}, argument};
        return {action, {}, {}};
    }
    return parsed;
}

Parsed::Action earlyAction(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        const QString argument = QString::fromLocal8Bit(argv[i]);
        if (argument == QLatin1String("--"))
            break;
        const Parsed::Action action = optionAction(argument);
        if (action != Parsed::Action::error)
            return action;
    }
    return Parsed::Action::open;
}

QString usage() {
    return QStringLiteral(
        "Usage: KelvoEdit [options] [--] [file | folder | kelvoedit: link]...\n"
        "Opens files as documents, a folder as the project and a kelvoedit: link as a snippet.\n"
        "When KelvoStudio already runs, they open there.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Show this help and exit.\n"
        "  -v, --version  Show the version and exit.\n"
        "  --             End the options: every later argument is a file, even one starting with \"-\".\n");
}

QString versionText() {
    return QStringLiteral("KelvoStudio ") + QStringLiteral(KELVO_VERSION) + u'\n';
}

} // namespace LaunchArguments
