// The colour parser: what each kind of sequence shows, and that a stream split anywhere
// shows exactly what it shows whole.
#include "Features/Terminal/ANSIParser.h"
#include "Features/Terminal/TerminalOutputBuffer.h"
#include "QtPrinters.h"

#include <QList>
#include <gtest/gtest.h>

namespace {

const QRgb green = ANSIParser::defaultColor();
// paletteColor gives an optional, which is dereferenced here; code 31 is the SGR code the cases
// expect to produce red text.
const QRgb red = *ANSIParser::paletteColor(31, true);

// One run flattened to its own text, so that expected lists compare by content; the defaulted
// equality compares both text and colour.
struct Segment {
    QString text;
    QRgb color;
    friend bool operator==(const Segment&, const Segment&) = default;
};

// gtest finds this PrintTo by argument-dependent lookup when an expectation fails, and prints the
// text followed by the colour in hex.
void PrintTo(const Segment& s, std::ostream* os) {
    *os << '"' << s.text.toStdString() << "\" #" << std::hex << s.color;
}

// Each run's start and length index into the single text shared by all runs.
QList<Segment> segments(const AnsiText& t) {
    QList<Segment> out;
    for (const AnsiRun& run : t.runs)
        out.append({t.text.mid(run.start, run.length), run.color});
    return out;
}

// One parser receives every piece, so a sequence or colour begun in one piece carries into the
// next; finish then ends the stream.
AnsiText parsePieces(const QStringList& pieces) {
    ANSIParser parser;
    AnsiText out;
    for (const QString& piece : pieces)
        parser.feed(piece, out);
    parser.finish(out);
    return out;
}

struct Case {
    const char* name;
    QString input;
    QList<Segment> expected;
};

} // namespace

TEST(AnsiParser, showsTextAndColoursOfEachKindOfSequence) {
    const QRgb lightRed = qRgb(255, 128, 128);
    // In backgroundArgumentsIgnored, the 48;5;n and 48;2;r;g;b forms consume their own arguments,
    // so the trailing 31 still sets red.
    const QList<Case> cases{
        {"plainTextIsGreen", "hello\n", {{"hello\n", green}}},
        {"colourThenReset", "\x1b[31mred\x1b[0m plain", {{"red", red}, {" plain", green}}},
        {"emptySgrResets", "\x1b[31ma\x1b[mb", {{"a", red}, {"b", green}}},
        {"code39RestoresGreen", "\x1b[31ma\x1b[39mb", {{"a", red}, {"b", green}}},
        {"boldUnderlineBackgroundKeepColour", "\x1b[1;4;41mx", {{"x", green}}},
        {"lightVariant", "\x1b[91mx", {{"x", lightRed}}},
        {"palette256TakesItsArgument", "\x1b[38;5;31mx", {{"x", ANSIParser::color256(31, true)}}},
        {"trueColour", "\x1b[38;2;1;2;3mx", {{"x", qRgb(1, 2, 3)}}},
        {"trueColourWithColons", "\x1b[38:2::1:2:3mx", {{"x", qRgb(1, 2, 3)}}},
        {"backgroundArgumentsIgnored", "\x1b[48;5;31mx\x1b[48;2;255;0;0;31my", {{"x", green}, {"y", red}}},
        {"otherCsiRemoved", "a\x1b[Kb\x1b[?25lc\x1b[2;5Hd", {{"abcd", green}}},
        {"oscRemovedUpToBellOrSt",
         "\x1b]0;title\x07"
         "a\x1b]8;;http://x\x1b\\link\x1b]8;;\x1b\\",
         {{"alink", green}}},
        {"twoCharacterEscapesRemoved",
         "\x1b(Ba\x1b"
         "7b",
         {{"ab", green}}},
        {"crLfAndLoneCrAreLineBreaks", "a\r\nb\rc\r", {{"a\nb\nc\n", green}}},
        {"controlsShowAsReplacement",
         QString::fromUtf16(u"a\0b\x08"
                            "c\x07"
                            "d",
                            7),
         {{QStringLiteral("a\uFFFDb\uFFFDcd"), green}}},
        {"onlyEscapesShowNothing", "\x1b[0m\x1b[31m", {}},
        {"hugeNumberIsNoCode", "\x1b[31m\x1b[999999999999999999999mx", {{"x", red}}},
        {"unfinishedSequenceAtEndIsDropped", "a\x1b[3", {{"a", green}}},
        {"nonAsciiEndsASequence", QStringLiteral("\x1b[3é"), {{QStringLiteral("é"), green}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each input is parsed as one piece; the next test compares split forms against this.
        EXPECT_EQ(segments(parsePieces({c.input})), c.expected);
    }
}

TEST(AnsiParser, anySplitShowsWhatTheWholeShows) {
    const QStringList inputs{
        "\x1b[38;5;196mab\x1b[0mc\r\nd\x1b]0;t\x07"
        "e\x1b[31",
        "x\r\r\ny\x1b\x1b[32mz\x1b]8;;u\x1b\\w",
    };
    for (const QString& input : inputs) {
        const auto whole = segments(parsePieces({input}));
        // Each pair of cut points a <= b gives three pieces, some of them empty, so a sequence, a
        // CR LF pair or a lone escape can fall across any boundary.
        for (qsizetype a = 0; a <= input.size(); ++a)
            for (qsizetype b = a; b <= input.size(); ++b) {
                SCOPED_TRACE(QString("split at %1 and %2").arg(a).arg(b).toStdString());
                // ASSERT stops at the first split that differs, so one fault is not reported once
                // for every later pair.
                ASSERT_EQ(segments(parsePieces({input.left(a), input.mid(a, b - a), input.mid(b)})), whole);
            }
    }
}

TEST(AnsiParser, colourCarriesAcrossPiecesAndStandardErrorStaysOneColour) {
    ANSIParser parser;
    AnsiText out;
    parser.feed(u"\x1b[34m", out);
    // A colour sequence alone adds no text; the parser keeps the colour for the next feed.
    EXPECT_TRUE(out.isEmpty());
    parser.feed(u"blue", out);
    EXPECT_EQ(segments(out), (QList<Segment>{{"blue", *ANSIParser::paletteColor(34, true)}}));

    ANSIParser error;
    // Once a fixed colour is set, sequences are still removed from the text but cannot change the
    // colour.
    error.setFixedColor(red);
    AnsiText errOut;
    // \x1b[32m is dropped without recolouring and \x1b[K is removed, which leaves "fail!" as one
    // red run.
    error.feed(u"\x1b[32mfail\x1b[K!", errOut);
    EXPECT_EQ(segments(errOut), (QList<Segment>{{"fail!", red}}));
}

TEST(TerminalOutputBuffer, breaksLongLinesAndContinuesTheLineAcrossPieces) {
    // As the expected output shows, lines break after four characters here.
    TerminalOutputBuffer buffer(100, 4);
    AnsiText a;
    a.append(u"abc", green);
    AnsiText b;
    b.append(u"defghij\nxy", red);
    buffer.append(a);
    buffer.append(b);
    // "abc" plus the red "d" fill the first line, so the break falls inside the red piece; each
    // run keeps its own colour across the breaks.
    EXPECT_EQ(segments(buffer.take()), (QList<Segment>{{"abc", green}, {"d\nefgh\nij\nxy", red}}));
    AnsiText c;
    c.append(u"zzz", green); // "xy" + "zz" fills the line
    buffer.append(c);
    // take returns only text added since the last take; "zz" completes the line begun by "xy", and
    // "z" starts the next.
    EXPECT_EQ(buffer.take().text, "zz\nz");
}

TEST(TerminalOutputBuffer, keepsOnlyTheNewestLinesWithTheirColours) {
    TerminalOutputBuffer buffer(10, 1000);
    for (int i = 0; i < 1000; ++i) {
        AnsiText line;
        line.append(QString::number(i), i % 2 ? red : green);
        line.append(u"\n", green);
        buffer.append(line);
        // The bound holds after every append, so old lines are trimmed as input arrives, not only
        // at take.
        ASSERT_LE(buffer.lineFeeds(), 15);
    }
    const AnsiText kept = buffer.take();
    EXPECT_TRUE(kept.text.endsWith("998\n999\n"));
    EXPECT_LE(kept.text.count('\n'), 15);
    const qsizetype at = kept.text.lastIndexOf("999");
    EXPECT_EQ(kept.colorAt(at), red);
    // at - 1 is the newline ending "998", so at - 2 is its last digit; 998 is even and so green,
    // while 999 is odd and red.
    EXPECT_EQ(kept.colorAt(at - 2), green); // "998"
    // After trimming, the first run starts at 0, so run offsets were shifted along with the
    // dropped text.
    EXPECT_EQ(kept.runs.first().start, 0);
}

// Plain text is scanned several characters at a time: a control character anywhere in a
// piece, in the middle of a group or in the short tail after the last group, is found where
// feeding the piece one character at a time finds it.
TEST(AnsiParser, controlsAreFoundWhereverTheyStandInAPiece) {
    QList<char16_t> probes;
    for (char16_t c = 0; c <= 0xA1; ++c)
        probes.append(c);
    // Beyond every code point up to 0xA1, the probes sit on either side of the 0xFF/0x100 and
    // 0x7FFF/0x8000 boundaries and at the top of the range.
    probes.append({0x00FF, 0x0100, 0x7FFF, 0x8000, 0x801F, 0xFFFD, 0xFFFF});
    for (const char16_t probe : probes) {
        for (int at = 0; at < 19; ++at) {
            // Nineteen letters, with the probe replacing the one at position at, so every position
            // of the piece is tried.
            QString text = QStringLiteral("abcdefghijklmnopqrs");
            text[at] = QChar(probe);
            AnsiText whole;
            ANSIParser(true).feed(text, whole);
            AnsiText byCharacter;
            ANSIParser oneByOne(true);
            for (const QChar c : text)
                oneByOne.feed(QStringView(&c, 1), byCharacter);
            // Only the text is compared, since this test is about where controls are found.
            ASSERT_EQ(whole.text, byCharacter.text) << "character " << int(probe) << " at " << at;
        }
    }
}
