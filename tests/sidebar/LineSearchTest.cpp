// Splitting into lines and matching a query, on text and on UTF-8 bytes.
#include "Features/ProjectSearch/LineSearch.h"
#include "Features/ProjectSearch/FileSearch.h"
#include "QtPrinters.h"
#include "Services/TextUtilities.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

// One hit reduced to what the tests compare, its line number and excerpt; the defaulted ==
// compares both.
struct Hit {
    qsizetype line;
    QString text;
    bool operator==(const Hit&) const = default;
};

// Lets gtest print vectors of hits as "line:text" when they differ.
std::ostream& operator<<(std::ostream& os, const Hit& hit) {
    return os << hit.line << ":" << hit.text.toStdString();
}

// Runs the search on decoded text; its hits are the reference the byte paths are held to.
std::vector<Hit> viaText(const QString& text, const QString& query) {
    std::vector<Hit> out;
    for (const LineHit& h : LineSearch::searchText(text, QueryMatcher(query)))
        out.push_back({h.lineNumber, h.matchLine});
    return out;
}

// Runs the same query over the UTF-8 encoding. The returned count is the number of line breaks
// seen (see bytesReportTheBreaksTheyHold), passed back through breaks when asked for.
std::vector<Hit> viaBytes(const QString& text, const QString& query, qsizetype* breaks = nullptr) {
    QList<LineHit> hits;
    const qsizetype n = LineSearch::searchUtf8(text.toUtf8(), QueryMatcher(query), 1, hits);
    if (breaks)
        *breaks = n;
    std::vector<Hit> out;
    for (const LineHit& h : hits)
        out.push_back({h.lineNumber, h.matchLine});
    return out;
}

} // namespace

TEST(LineSearch, findsEachMatchingLineOnceNumberedAsTheEditorCountsLines) {
    struct Case {
        const char* what;
        QString text;
        QString query;
        std::vector<Hit> hits;
    };
    const Case cases[] = {
        {"lower-case query, any case in text",
         "Alpha\nALPHABET\nbeta\nalpha",
         "alpha",
         {{1, "Alpha"}, {2, "ALPHABET"}, {4, "alpha"}}},
        {"twice on a line is one hit", "x foo foo\nfoo", "foo", {{1, "x foo foo"}, {2, "foo"}}},
        {"CR LF is one break", "a\r\nb foo\r\n\r\nfoo", "foo", {{2, "b foo"}, {4, "foo"}}},
        {"lone CR and the other breaks",
         "a\rb\x0b"
         "c\x0c"
         "foo",
         "foo",
         {{4, "foo"}}},
        {"U+2028, U+2029 and U+0085 break lines", u"a\u2028b\u2029c\u0085foo"_qs, "foo", {{4, "foo"}}},
        {"white space kept", "  \tfoo  \n", "foo", {{1, "  \tfoo  "}}},
        {"a single space", "a b\nab\n c", " ", {{1, "a b"}, {3, " c"}}},
        {"non-ASCII case",
         u"ÄPFEL\näpfel\nΣΊΣΥΦΟΣ\nstraße"_qs,
         u"äpfel"_qs,
         {{1, u"ÄPFEL"_qs}, {2, u"äpfel"_qs}}},
        {"Greek final sigma folds", u"ΌΣΟΣ"_qs, u"όσος"_qs, {{1, u"ΌΣΟΣ"_qs}}},
        {"KELVIN SIGN folds to k",
         u"\u212Aelvin\nkelvin"_qs,
         "KELVIN",
         {{1, u"\u212Aelvin"_qs}, {2, "kelvin"}}},
        {"full case folding: ß finds SS and back",
         u"STRASSE\nstraße\nStrasse\nstrase"_qs,
         u"straße"_qs,
         {{1, "STRASSE"}, {2, u"straße"_qs}, {3, "Strasse"}}},
        {"an ASCII query finds ẞ and ligatures",
         u"GROẞ\nﬁle gross\nfile"_qs,
         "GROSS",
         {{1, u"GROẞ"_qs}, {2, u"ﬁle gross"_qs}}},
        {"İ and i with a combining dot",
         u"İzmir\ni\u0307zmir\nizmir"_qs,
         u"i\u0307zmir"_qs,
         {{1, u"İzmir"_qs}, {2, u"i\u0307zmir"_qs}}},
        {"long line: the excerpt is cut around the match in the line's own units",
         QString(3000, u'ß') + "NEEDLE" + QString(3000, u'ß'),
         "needle",
         {{1, u"…"_qs + QString(497, u'ß') + "NEEDLE" + QString(497, u'ß') + u"…"_qs}}},
        {"an ASCII query in a non-ASCII line", u"café = coffee\n"_qs, "COFFEE", {{1, u"café = coffee"_qs}}},
        {"a query with a line break matches nothing", "a\nb", "a\nb", {}},
        {"last line without break", "x\nfoo", "foo", {{2, "foo"}}},
        {"query longer than the text", "fo", "foo", {}},
        {"a 10,000-character query",
         QString(5000, u'a') + "\n" + QString(10000, u'A'),
         QString(10000, u'a'),
         {{2, QString(1000, u'A') + u"…"_qs}}},
        {"supplementary characters",
         u"\U0001F600 smile\nplain"_qs,
         u"\U0001F600"_qs,
         {{1, u"\U0001F600 smile"_qs}}},
    };
    // Every case goes through both the text and the byte paths, and both must give exactly the
    // listed hits.
    for (const Case& c : cases) {
        EXPECT_EQ(viaText(c.text, c.query), c.hits) << c.what << " (text)";
        EXPECT_EQ(viaBytes(c.text, c.query), c.hits) << c.what << " (bytes)";
    }
}

TEST(LineSearch, bytesReportTheBreaksTheyHold) {
    for (const QString& text : {u"a\r\nb\rc\n"_qs, u""_qs, u"x\u2028y\u0085"_qs, u"\n\n\r\n"_qs}) {
        qsizetype breaks = -1;
        // The query matches nothing, so only the break count matters: "a\r\nb\rc\n" holds three
        // breaks, CR LF counting as one.
        viaBytes(text, "zzz", &breaks);
        EXPECT_EQ(breaks, TextUtilities::lineCount(text) - 1) << text.toStdString();
    }
}

TEST(LineSearch, longLinesKeepTheThousandCharactersAroundTheirFirstMatch) {
    const QString head(3000, u'a');
    const QString tail(3000, u'b');
    // The line matches twice, but a line is one hit, so the excerpt is taken around the first
    // match at 3000 and the final "needle" falls outside it.
    const QString line = head + "NEEDLE" + tail + "needle";
    for (const auto& hits : {viaText(line, "needle"), viaBytes(line, "needle")}) {
        ASSERT_EQ(hits.size(), 1u);
        const QString& kept = hits[0].text;
        // The kept window plus an ellipsis at each cut end.
        EXPECT_EQ(kept.size(), LineSearch::excerptLength + 2);
        EXPECT_TRUE(kept.startsWith(u'…'));
        EXPECT_TRUE(kept.endsWith(u'…'));
        const qsizetype at = kept.indexOf("NEEDLE");
        ASSERT_GE(at, 0);
        // With excerptLength 1000, as the 497 + 6 + 497 case above implies, NEEDLE sits at index 1
        // + 497 = 498 after the leading ellipsis.
        EXPECT_NEAR(double(at), 1 + (LineSearch::excerptLength - 6) / 2.0, 1.0); // centred
    }
    // Exactly the limit stays whole; near an end only the other end is cut.
    const QString exact = QString(994, u'x') + "needle";
    // 994 + 6 = 1000 characters, so the line is returned as it is, with no ellipsis.
    EXPECT_EQ(viaBytes(exact, "needle")[0].text, exact);
    const QString early = "needle" + QString(5000, u'é');
    const QString kept = viaBytes(early, "needle")[0].text;
    EXPECT_TRUE(kept.startsWith("needle"));
    // The match is at the start, so only the end is cut: the window plus one trailing ellipsis.
    EXPECT_EQ(kept.size(), LineSearch::excerptLength + 1);
    // A cut never splits a surrogate pair.
    QString emoji;
    // 2000 emoji are 4000 UTF-16 units on each side, so both cuts land inside runs of surrogate
    // pairs.
    for (int i = 0; i < 2000; ++i)
        emoji += u"\U0001F600"_qs;
    const QString cut = viaBytes(emoji + "needle" + emoji, "needle")[0].text;
    // cut[0] is the ellipsis, so the first kept unit must not be a low surrogate cut from its
    // pair; likewise the unit before the final ellipsis must not be a high surrogate.
    EXPECT_FALSE(cut[1].isLowSurrogate());
    EXPECT_FALSE(cut[cut.size() - 2].isHighSurrogate());
}

TEST(LineSearch, utf8CheckAgreesWithTheEditorsStrictDecoder) {
    // As a C string, "nul\0inside" stops at the NUL and yields only "nul"; the full ten bytes are
    // checked separately below.
    const QByteArray cases[] = {
        "plain",
        "caf\xC3\xA9",
        "\xF0\x9F\x98\x80",
        "\xEF\xBB\xBFwith bom",
        "nul\0inside",
        "\xC3",             // cut short
        "\xC0\xAF",         // overlong
        "\xE0\x80\xAF",     // overlong
        "\xED\xA0\x80",     // surrogate
        "\xF4\x90\x80\x80", // above U+10FFFF
        "\xFF",
        "\x80",
        "abc\xE2\x82",
        "\xEF\xBF\xBF", // U+FFFF is a character
        "12345678\xC3\xA9 after a clean word",
    };
    // The quick check and scanUtf8's valid flag must both agree with the strict decoder byte for
    // byte; the hex dump names the failing case.
    for (const QByteArray& bytes : cases) {
        EXPECT_EQ(LineSearch::isValidUtf8(bytes), TextUtilities::decodeUtf8Strict(bytes).has_value())
            << bytes.toHex().toStdString();
        EXPECT_EQ(LineSearch::scanUtf8(bytes).valid, LineSearch::isValidUtf8(bytes))
            << bytes.toHex().toStdString();
    }
    // The explicit length keeps the bytes after the NUL, which the array above loses.
    const QByteArray withNul("nul\0inside", 10);
    EXPECT_TRUE(LineSearch::isValidUtf8(withNul));
}

// The byte search skips decoding for ASCII queries and reads files in blocks; whatever the
// text, it must give what decoding the whole text and matching by full case folding gives.
TEST(LineSearch, byteSearchAndBlockReadsGiveTheHitsOfTheDecodedText) {
    struct Case {
        const char* what;
        QString text;
    };
    const Case cases[] = {
        {"CR LF, lone CR, no final break", u"return a;\r\nx\rRETURN\r\n\r\nlast return"_qs},
        {"VT, FF, NEL, LS and PS break lines", u"a\vreturn\fb\u0085Return\u2028c\u2029return"_qs},
        {"Kelvin sign and long s fold to ASCII", u"\u212Aelvin\nkelvin\nreturn\u017F\nretur\u017F\n"_qs},
        {"sharp s and ligatures", u"stra\u00DFe\nSTRASSE\n\uFB01le\nfile\n\u1E9E"_qs},
        {"non-ASCII text that folds to nothing ASCII", u"caf\u00E9 return\n\u00C9t\u00E9\nna\u00EFve\n"_qs},
        {"hits at the very start and end", u"return\nreturn"_qs},
        {"long lines around block ends",
         QString(50, u'x') + "return" + QString(50, u'y') + "\n" + QString(70, u'r') + "eturn\n"},
    };
    const QString queries[] = {"return", "RETURN",          "k",  "kelvin", "s",
                               "ss",     u"stra\u00DFe"_qs, "fi", "\u00E9", "retur\u017F"};
    QTemporaryDir dir(kelvotest::testHome() + "/bytes-XXXXXX");
    const QString path = dir.path() + "/f.txt";
    std::vector<char> buffer;
    const std::atomic_bool cancelled{false};
    for (const Case& c : cases) {
        kelvotest::writeFile(path, c.text.toUtf8());
        for (const QString& query : queries) {
            const std::vector<Hit> expected = viaText(c.text, query);
            EXPECT_EQ(viaBytes(c.text, query), expected) << c.what << " / " << query.toStdString();
            // Blocks small enough to end inside a line, a break pair or a match.
            for (qsizetype block : {7, 16, 61, 1 << 16}) {
                const auto hits = searchFile(QFile::encodeName(path), QueryMatcher(query), cancelled, buffer,
                                             {block, 1 << 20});
                ASSERT_TRUE(hits.has_value()) << c.what;
                std::vector<Hit> got;
                for (const LineHit& h : *hits)
                    got.push_back({h.lineNumber, h.matchLine});
                EXPECT_EQ(got, expected)
                    << c.what << " / " << query.toStdString() << " in blocks of " << block;
            }
        }
    }
    // A file that is not valid UTF-8 is passed over, wherever the fault lies.
    for (const QByteArray& bad : {QByteArray("return\n\xFF"), QByteArray("\xC3return\n"),
                                  QByteArray(100, 'a') + "\xED\xA0\x80 return"}) {
        kelvotest::writeFile(path, bad);
        EXPECT_FALSE(
            searchFile(QFile::encodeName(path), QueryMatcher("return"), cancelled, buffer, {16, 1 << 20}))
            << bad.toHex().toStdString();
    }
}
