#include "GitArguments.h"

namespace GitArguments {

QStringList diffOptions() {
    return {QStringLiteral("--no-color"), QStringLiteral("--no-ext-diff"), QStringLiteral("--no-textconv"),
            QStringLiteral("--src-prefix=a/"), QStringLiteral("--dst-prefix=b/")};
}

std::optional<QString> refuseOptionLike(const QString& value, const QString& what) {
    if (!value.startsWith(u'-'))
        return std::nullopt;
    return QStringLiteral("Refused %1 \"%2\": it starts with \"-\", which git would read as an option.")
        .arg(what, value);
}

std::optional<QString> refuseRemoteURL(const QString& url) {
    if (url.trimmed().isEmpty())
        return QStringLiteral("The remote URL is empty.");
    if (url.startsWith(u'-'))
        return QStringLiteral("Refused remote URL: it starts with \"-\", which git would read as an option.");
    return std::nullopt;
}

} // namespace GitArguments
