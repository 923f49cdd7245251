#include "RunEnvironment.h"

#include "Services/ProcessSupport.h"

#include <QDir>
#include <QStringList>

namespace RunEnvironment {

QString safePath(const QString& path) {
    QStringList kept;
    const auto keep = [&kept](const QString& entry) {
        // Relative and empty entries name the working folder, which is not ours to trust.
        if (!entry.startsWith(u'/'))
            return;
        const QString folder = QDir::cleanPath(entry);
        if (!kept.contains(folder) && ProcessSupport::isTrustedFolder(folder))
            kept.append(folder);
    };
    for (const QString& entry : path.split(u':'))
        keep(entry);
    if (kept.isEmpty())
        for (const char* folder : {"/usr/local/bin", "/usr/bin", "/bin"})
            keep(QString::fromLatin1(folder));
    return kept.join(u':');
}

QProcessEnvironment environment() {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("PATH"), safePath(environment.value(QStringLiteral("PATH"))));
    // go.mod and go.work may ask for another toolchain ("toolchain go1.99"), which go would
    // download and run in place of the installed one; the installed one runs, and says so when
    // the module needs a newer one.
    environment.insert(QStringLiteral("GOTOOLCHAIN"), QStringLiteral("local"));
    return environment;
}

} // namespace RunEnvironment
