/*
 * Checks the LineCommands functions without a view. Each command takes the text and a selection
 * and may return a TextEdit. run() parses the marked input, applies the edit and renders the
 * result with marks at the edit's `after` selection. A command that returns no edit renders its
 * input unchanged, so a case whose before and after are equal asserts that nothing happened. The
 * table is followed by direct checks of closerFor and lineRange.
 */
#include "Core/Editor/Extended/LineCommands.h"
#include "editor/EditorMarkup.h"

#include <functional>
#include <gtest/gtest.h>

namespace {

using namespace LineCommands;

// Same marking as the view test: a caret as "|", otherwise the end mark goes in before the start
// mark so the start offset still holds.
QString render(const QString& text, Selection s) {
    QString out = text;
    if (s.anchor == s.position)
        return out.insert(s.position, u'|');
    out.insert(s.end(), u']');
    return out.insert(s.start(), u'[');
}

// Runs a command on marked-up text; an untouched text renders as it came in.
QString run(const std::function<std::optional<TextEdit>(QStringView, Selection)>& command,
            const QString& marked) {
    const markup::State state = markup::parse(marked);
    const std::optional<TextEdit> edit = command(state.text, {state.anchor, state.position});
    // No edit means the command declined, and the marked input is returned as it came in.
    if (!edit)
        return marked;
    return render(applied(state.text, *edit), edit->after);
}

struct Case {
    // Also the gtest name of the case, so it must be unique and use only letters, digits and
    // underscores.
    const char* name;
    std::function<std::optional<TextEdit>(QStringView, Selection)> command;
    QString before;
    QString after;
};

class LineCommandCases : public testing::TestWithParam<Case> {};

TEST_P(LineCommandCases, editsAsMarked) {
    EXPECT_EQ(run(GetParam().command, GetParam().before), GetParam().after);
}

// The wrappers bring every command to the shared (text, selection) signature of Case::command;
// paren and quote fix typePair's opener and closer.
const auto comment = [](QStringView t, Selection s) { return toggleComment(t, s); };
const auto outdent = [](QStringView t, Selection s) { return decreaseIndent(t, s); };
const auto indent = [](QStringView t, Selection s) -> std::optional<TextEdit> {
    return increaseIndent(t, s);
};
const auto duplicate = [](QStringView t, Selection s) -> std::optional<TextEdit> {
    return duplicateLines(t, s);
};
const auto select = [](QStringView t, Selection s) -> std::optional<TextEdit> { return selectLines(t, s); };
const auto paren = [](QStringView t, Selection s) -> std::optional<TextEdit> {
    return typePair(t, s, u'(', u')');
};
const auto quote = [](QStringView t, Selection s) -> std::optional<TextEdit> {
    return typePair(t, s, u'\'', u'\'');
};

// In each Case the before and after strings use the same marks that render() writes: "|" for a
// caret and "[...]" for a selection.
INSTANTIATE_TEST_SUITE_P(
    Table, LineCommandCases,
    testing::Values(
        Case{"comment_afterIndent_caretAfterMarker", comment, "    let x = 1|", "    // |let x = 1"},
        Case{"uncomment_removesTheLeadingMarker", comment, "    // |let x = 1", "    |let x = 1"},
        Case{"comment_emptyText", comment, "|", "// |"},
        Case{"comment_emptyLineKeepsItsBreak", comment, "a\n|\r\nb", "a\n// |\r\nb"},
        Case{"comment_blankLineGoesBeforeItsBreak", comment, "  |\t\nb", "  \t// |\nb"},
        Case{"uncomment_markerWithoutSpace_laterCommentKept", comment, "//abc // d|", "abc // d|"},
        Case{"comment_onlyTheTouchedLines", comment, "a\n  b|c\nd", "a\n  // |bc\nd"},
        Case{"comment_selectionEndingAtLineStartLeavesThatLineOut", comment, "[a\n]b", "// |a\nb"},
        Case{"uncomment_selectionShiftsWithTheText", comment, "x\n// a[b\nc]d", "x\na[b\nc]d"},
        Case{"uncomment_caretInsideTheMarkerGoesToItsStart", comment, "  /|/ a", "  |a"},
        Case{"outdent_wouldJoinCrAndLf_nothing", outdent, "a\r\t|\nb", "a\r\t|\nb"},
        Case{"uncomment_wouldJoinCrAndLf_nothing", comment, "a\r//|\nb", "a\r//|\nb"},
        Case{"outdent_tabBeforeSpaces_removesOnlyTheTab", outdent, "\t    x|", "    x|"},
        Case{"outdent_fourSpaces", outdent, "a\n      b|", "a\n  b|"},
        Case{"outdent_threeSpaces_nothing", outdent, "   x|", "   x|"},
        Case{"outdent_firstLineOfTheRangeOnly", outdent, "    [a\n    b]", "[a\n    b]"},
        Case{"indent_atLineStart_caretAfterSpaces", indent, "a\nb|c", "a\n    |bc"},
        Case{"duplicate_crlfLineKeepsItsBreak", duplicate, "a|b\r\nc", "ab\r\nab\r\n|c"},
        Case{"duplicate_lastLineGetsALineFeed", duplicate, "x\nen|d", "x\nend\nend|"},
        Case{"duplicate_lastLineTakesTheTextsBreak", duplicate, "a\r\nb\r\nla|st", "a\r\nb\r\nlast\r\nlast|"},
        Case{"duplicate_lastLineAfterALoneCrKeepsEveryLine", duplicate, "\r|", "\r\r|"},
        Case{"duplicate_neverJoinsALoneCrAndALineFeed", duplicate, "[\n\r]", "\n\r\r\r|"},
        Case{"duplicate_selectedLines", duplicate, "[a\nb]\nc", "a\nb\na\nb\n|c"},
        Case{"duplicate_emptyText", duplicate, "|", "\n|"},
        Case{"duplicate_unicodeSeparatorLine", duplicate, "a|\u2028b", "a\u2028a\u2028|b"},
        Case{"duplicate_copyStartingWithALineFeedInACrTextKeepsEveryLine", duplicate, "a\rb\n[\nc]",
             "a\rb\n\nc\n\nc|"},
        Case{"duplicate_emptyLinesAfterALoneCrStayApart", duplicate, "\n[\n\nx\r]", "\n\n\nx\r\r\rx\r|"},
        Case{"duplicate_lastLineTakesALineEndingNotASeparator", duplicate, "a\u2028b\fc\r\nl|",
             "a\u2028b\fc\r\nl\r\nl|"},
        Case{"selectLines_withItsBreak", select, "a|b\ncd", "[ab\n]cd"},
        Case{"selectLines_endAtLineStartLeavesThatLineOut", select, "a[b\n]cd", "[ab\n]cd"},
        Case{"selectLines_lastLine", select, "ab\nc|d", "ab\n[cd]"},
        Case{"pair_emptyText", paren, "|", "(|)"},
        Case{"pair_replacesTheSelection", quote, "a[bc]d", "a'|'d"},
        Case{"pair_neverSplitsCrLf", paren, "a\r[\nb]", "a(|)"}),
    [](const testing::TestParamInfo<Case>& info) { return std::string(info.param.name); });

TEST(LineCommands, closersOfTheTypedPairs) {
    EXPECT_EQ(closerFor(u'(').value(), u')');
    EXPECT_EQ(closerFor(u'{').value(), u'}');
    EXPECT_EQ(closerFor(u'"').value(), u'"');
    // Closers and characters that open no pair, such as "<", have no closer.
    EXPECT_FALSE(closerFor(u')').has_value());
    EXPECT_FALSE(closerFor(u'<').has_value());
}

TEST(LineCommands, lineRangeCountsEveryBreakKind) {
    // The literal is split so that the hex escapes \x0b and \x0c stop before "e" and "f" instead
    // of taking them as digits.
    const QString text = QStringLiteral("a\rb\u0085c\u2029d\x0b"
                                        "e\x0c"
                                        "f");
    // Offsets: a0 CR1 b2 NEL3 c4 PS5 d6 VT7 e8 FF9 f10. Line "b" runs from 2 to 4, its NEL break
    // included.
    EXPECT_EQ(lineRange(text, {2, 2}).start, 2);
    EXPECT_EQ(lineRange(text, {2, 2}).end, 4);
    EXPECT_EQ(lineRange(text, {6, 6}).start, 6);
    EXPECT_EQ(lineRange(text, {6, 6}).end, 8);
    // The last line "f" has no break and ends at the text's length, 11.
    EXPECT_EQ(lineRange(text, {10, 10}).end, 11);
}

} // namespace
