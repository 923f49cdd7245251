#include "DiffModel.h"

#include <QStringList>

namespace {

// The file's header lines that `git apply` needs to find and create the file.
bool keptInPatch(const QString& line) {
    static const QStringList prefixes = {QStringLiteral("diff --git "),   QStringLiteral("index "),
                                         QStringLiteral("--- "),          QStringLiteral("+++ "),
                                         QStringLiteral("new file mode"), QStringLiteral("deleted file mode"),
                                         QStringLiteral("rename ")};
    for (const QString& prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

} // namespace

std::optional<QString> DiffFile::patch(qsizetype index) const {
    if (index < 0 || index >= hunks.size())
        return std::nullopt;

    QStringList out;
    bool hasDiffLine = false;
    for (const DiffLine& line : preamble) {
        if (!keptInPatch(line.text))
            continue;
        out.append(line.text);
        hasDiffLine = hasDiffLine || line.text.startsWith(QStringLiteral("diff --git "));
    }
    if (!hasDiffLine) {
        out.clear();
        out.append(QStringLiteral("diff --git a/") + path + QStringLiteral(" b/") + path);
        out.append(QStringLiteral("--- a/") + path);
        out.append(QStringLiteral("+++ b/") + path);
    }

    const DiffHunk& hunk = hunks[index];
    out.append(hunk.header);
    for (const DiffLine& line : hunk.lines) {
        switch (line.kind) {
        case DiffLineKind::hunkHeader:
        case DiffLineKind::fileHeader:
            break;
        case DiffLineKind::context:
            out.append(QLatin1Char(' ') + line.text);
            break;
        case DiffLineKind::added:
            out.append(QLatin1Char('+') + line.text);
            break;
        case DiffLineKind::removed:
            out.append(QLatin1Char('-') + line.text);
            break;
        case DiffLineKind::noNewline:
            out.append(line.text);
            break;
        }
    }
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
