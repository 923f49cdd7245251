// Theme files come from the user's folder: whatever they hold must give a theme
// or a reason, never a crash, and the folder reader must agree with the decoder.
#include "Core/Editor/CodableColor.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/ThemeFolder.h"

#include <QByteArray>
#include <QFile>
#include <QTemporaryDir>
#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace {

bool allFinite(const EditorTheme& theme) {
    const CodableColor* colours[] = {
        &theme.backgroundColor, &theme.textColor,        &theme.cursorColor,   &theme.selectionColor,
        &theme.lineNumberColor, &theme.currentLineColor, &theme.gutterColor,   &theme.keywordColor,
        &theme.stringColor,     &theme.commentColor,     &theme.numberColor,   &theme.typeColor,
        &theme.functionColor,   &theme.variableColor,    &theme.operatorColor, &theme.preprocessorColor,
        &theme.attributeColor};
    bool finite = true;
    for (const CodableColor* c : colours) {
        if (!c->toQColor().isValid())
            abort();
        finite = finite && std::isfinite(c->red) && std::isfinite(c->green) && std::isfinite(c->blue) &&
                 std::isfinite(c->alpha);
    }
    return finite;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    QString error;
    const auto theme = EditorTheme::fromJsonBytes(bytes, &error);
    if (theme) {
        // An accepted theme encodes to a theme file that reads back the same.
        if (allFinite(*theme)) {
            const auto again = EditorTheme::fromJsonBytes(theme->toJsonBytes());
            if (!again || !(*again == *theme))
                abort();
        }
    } else if (error.isEmpty()) {
        abort(); // every refusal names its reason
    }
    CodableColor::fromHex(QString::fromUtf8(bytes)).toQColor();

    static QTemporaryDir folder;
    if (!folder.isValid())
        return 0;
    QFile file(folder.path() + "/theme.json");
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(bytes);
    file.close();
    const ThemeFolder::Result result = ThemeFolder::read(folder.path());
    if (result.themes.size() != (theme ? 1 : 0) || result.problems.size() != (theme ? 0 : 1))
        abort();
    return 0;
}
