#include "DiffModel.h"

#include <QStringList>
#include <algorithm>

namespace {

// The file's header lines that `git apply` needs to find and create the file. A copy keeps
// its "copy" lines: without them git takes "a/old b/new" for a rename and drops the source.
bool keptInPatch(const QString& line) {
    static const QStringList prefixes = {
        QStringLiteral("diff --git "), QStringLiteral("index "),        QStringLiteral("--- "),
        QStringLiteral("+++ "),        QStringLiteral("new file mode"), QStringLiteral("deleted file mode"),
        QStringLiteral("rename "),     QStringLiteral("copy from "),    QStringLiteral("copy to ")};
    for (const QString& prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

// The hunk's header and lines, each with its marker.
void appendHunk(QStringList& out, const DiffHunk& hunk) {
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

    appendHunk(out, hunks[index]);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}

std::optional<QString> DiffFile::unstagePatch(qsizetype index) const {
    if (index < 0 || index >= hunks.size())
        return std::nullopt;
    const auto renamedOrCopied = std::any_of(preamble.begin(), preamble.end(), [](const DiffLine& line) {
        return line.text.startsWith(QStringLiteral("rename from ")) ||
               line.text.startsWith(QStringLiteral("copy from "));
    });
    const auto newSide = std::find_if(preamble.begin(), preamble.end(), [](const DiffLine& line) {
        return line.text.startsWith(QStringLiteral("+++ "));
    });
    if (!renamedOrCopied || newSide == preamble.end())
        return patch(index);
    // The new side as git wrote it ("b/name", "\"b/quoted\"", a tab after a name with a
    // blank), so the names read back exactly; the old side is the same path.
    const QString newName = newSide->text.mid(4);
    QString oldName;
    if (newName.startsWith(QStringLiteral("b/")))
        oldName = QStringLiteral("a/") + newName.mid(2);
    else if (newName.startsWith(QStringLiteral("\"b/")))
        oldName = QStringLiteral("\"a/") + newName.mid(3);
    else
        return std::nullopt;
    const auto bare = [](QString name) {
        if (name.endsWith(u'\t'))
            name.chop(1);
        return name;
    };
    QStringList out = {QStringLiteral("diff --git ") + bare(oldName) + u' ' + bare(newName),
                       QStringLiteral("--- ") + oldName, newSide->text};
    appendHunk(out, hunks[index]);
    return out.join(QLatin1Char('\n')) + QLatin1Char('\n');
}
