// Outside text made one plain line: what stands between words becomes one space, what hides
// or moves text is dropped, and the stricter rules of a question drop blank letters, cut piles
// of combining marks and turn the text's own quotation marks into apostrophes.
#include "Services/PlainLine.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

const QString tagA = u"\U000E0041"_s;         // a tag character: a format character beyond the first plane
const QString smile = u"\U0001F600"_s;        // kept whole, both of its UTF-16 units
const QString acute = QString(QChar(0x0301)); // a combining mark

const PlainLine::Rules strict{.dropBlank = true, .combiningMarksInRow = 3, .quotationMarksAs = u'\''};

struct Case {
    const char* name;
    QString text;
    QString line;
};

} // namespace

TEST(PlainLine, everyRuleSetMakesOneLineWithNothingHidden) {
    const Case cases[] = {
        {"breaksOfEveryKind", u"a\r\nb\u2028c\u2029d\u0085e\vf\fg\rh"_s, "a b c d e f g h"},
        {"tabsAndControls", u"a\tb\u0007c\u001Bd\u007Fe"_s, "a b c d e"},
        {"spacesOfEveryKindFoldToOne", u"a \u00A0\u3000 b\u2009c"_s, "a b c"},
        {"nothingAtEitherEnd", u"\n\t  word  \u2028"_s, "word"},
        {"bidiControlsDropped", u"\u202Eexe.txt\u2066x\u2069\u200F"_s, "exe.txtx"},
        {"zeroWidthDropped", u"zero\u200Bwidth\u200D\uFEFF"_s, "zerowidth"},
        {"tagCharactersDropped", "a" + tagA + "b", "ab"},
        {"defaultIgnorablesDropped",
         u"a\u3164b\u115F\u1160\uFFA0c\uFE0F\u034F\u180B\u17B4d"_s + u"\U000E0100"_s, "abcd"},
        {"unassignedAndPrivateUseDropped", u"a\u2065\uFFF0\u0378b\uE000"_s + u"\U000E0080\U0010FFFD"_s, "ab"},
        {"loneSurrogatesDropped", QString("a") + QChar(0xD800) + "b" + QChar(0xDC00), "ab"},
        {"pairsKeptWhole", smile + " ok", smile + " ok"},
        {"droppedBetweenSpacesLeavesOne", u"a \u200B b"_s, "a b"},
        {"empty", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PlainLine::from(c.text), c.line) << c.name;
        EXPECT_EQ(PlainLine::from(c.text, strict), c.line) << c.name << " (strict)";
    }
}

TEST(PlainLine, theStrictRulesDropBlankLettersCutMarkPilesAndReplaceQuotationMarks) {
    const struct {
        const char* name;
        QString text;
        QString plain;  // the default rules
        QString strict; // the question's
    } cases[] = {
        {"brailleBlank", u"a\u2800b"_s, u"a\u2800b"_s, "ab"},
        {"pileOfMarks", "e" + acute.repeated(5), "e" + acute.repeated(5), "e" + acute.repeated(3)},
        {"eachRunOfMarksCountsAlone", "e" + acute.repeated(4) + "a" + acute,
         "e" + acute.repeated(4) + "a" + acute, "e" + acute.repeated(3) + "a" + acute},
        {"quotationMarksOfEveryKind",
         u"\"a\" \u201Cb\u201D \u00ABc\u00BB \u201Ed\u201F \uFF02e\uFF02 \u301Df\u301E"_s,
         u"\"a\" \u201Cb\u201D \u00ABc\u00BB \u201Ed\u201F \uFF02e\uFF02 \u301Df\u301E"_s,
         "'a' 'b' 'c' 'd' 'e' 'f'"},
        {"apostrophesStay", "it's", "it's", "it's"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(PlainLine::from(c.text), c.plain) << c.name;
        EXPECT_EQ(PlainLine::from(c.text, strict), c.strict) << c.name;
    }
}
