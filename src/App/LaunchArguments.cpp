#include "LaunchArguments.h"

namespace LaunchArguments {

namespace {

Parsed::Action optionAction(const QString& argument) {
    if (argument == QLatin1String("--help") || argument == QLatin1String("-h"))
        return Parsed::Action::help;
    if (argument == QLatin1String("--version") || argument == QLatin1String("-v"))
        return Parsed::Action::version;
    return Parsed::Action::error;
}

} // namespace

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
