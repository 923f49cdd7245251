// The line commands and typed pairs change only the lines they name, keep every line
// break as it was, never split a CR LF pair, and leave a selection inside the new text.
#include "Core/Editor/Extended/LineCommands.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

using namespace LineCommands;

using fuzzsupport::breakCount;
using fuzzsupport::breakUnits;
using fuzzsupport::check;
using fuzzsupport::withoutBreaks;

namespace {

bool splitsPair(QStringView text, int pos) {
    return pos > 0 && pos < text.size() && text[pos - 1] == u'\r' && text[pos] == u'\n';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Byte 0 picks the command, bytes 1 to 4 the selection, the rest is the text.
    if (size < 5)
        return 0;
    const QString text = fuzzsupport::textFrom(data, size, 5);
    const int length = int(text.size());
    const Selection selection{(data[1] | data[2] << 8) % (length + 1),
                              (data[3] | data[4] << 8) % (length + 1)};
    const Range range = lineRange(text, selection);
    check(0 <= range.start && range.start <= range.end && range.end <= length);
    check(!splitsPair(text, range.start) && !splitsPair(text, range.end));

    std::optional<TextEdit> edit;
    switch (data[0] % 6) {
    case 0:
        edit = toggleComment(text, selection);
        break;
    case 1:
        edit = decreaseIndent(text, selection);
        break;
    case 2:
        edit = increaseIndent(text, selection);
        break;
    case 3:
        edit = duplicateLines(text, selection);
        break;
    case 4:
        edit = selectLines(text, selection);
        break;
    case 5:
        edit = typePair(text, selection, u'{', u'}');
        break;
    }
    if (!edit)
        return 0;
    check(edit->from >= 0 && edit->removed >= 0 && edit->from + edit->removed <= length);
    check(!splitsPair(text, edit->from) && !splitsPair(text, edit->from + edit->removed));
    const QString result = applied(text, *edit);
    check(0 <= edit->after.anchor && edit->after.anchor <= result.size());
    check(0 <= edit->after.position && edit->after.position <= result.size());
    check(!splitsPair(result, edit->after.anchor) && !splitsPair(result, edit->after.position));

    const QStringView before = QStringView(text).first(range.start);
    const QStringView after = QStringView(text).sliced(range.end);
    switch (data[0] % 6) {
    case 0:
    case 1:
    case 2:
        check(result.startsWith(before) && result.endsWith(after));
        check(breakUnits(result) == breakUnits(text));
        break;
    case 3: {
        // The copy follows the lines: the same characters, with a break of the text's own
        // before it when the last line had none; a break may change kind so that no lone CR
        // and LF meet as one break, so the count of breaks grows by exactly the copy's.
        const QString lines = text.sliced(range.start, range.end - range.start);
        const bool ended = !breakUnits(lines.right(1)).isEmpty();
        check(result.startsWith(before.toString() + lines) && result.endsWith(after));
        const QString copy = result.sliced(range.end, result.size() - range.end - after.size());
        check(withoutBreaks(copy) == withoutBreaks(lines));
        check(breakCount(result) == breakCount(text) + breakCount(lines) + (ended ? 0 : 1));
        break;
    }
    case 4:
        check(result == text && edit->after.anchor == range.start && edit->after.position == range.end);
        break;
    case 5: {
        const QString expected =
            text.left(edit->from) + QStringLiteral("{}") + text.mid(edit->from + edit->removed);
        check(result == expected && edit->after.position == edit->from + 1);
        break;
    }
    }
    return 0;
}
