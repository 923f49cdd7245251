#include "Features/SourceControl/WordDiff.h"

#include "QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using WordDiff::Segment;
using Kind = WordDiff::SegmentKind;

QString joined(const QList<Segment>& segments) {
    QString text;
    for (const Segment& s : segments)
        text += s.text;
    return text;
}

TEST(WordDiff, tokensAreRunsOfWordAndOtherCharacters) {
    EXPECT_EQ(WordDiff::tokenize(u"foo_bar1 = (x, y);"),
              (QStringList{"foo_bar1", " = (", "x", ", ", "y", ");"}));
    EXPECT_TRUE(WordDiff::tokenize(u"").isEmpty());
    // Letters outside the Basic Multilingual Plane stay whole and count as letters.
    EXPECT_EQ(WordDiff::tokenize(QString::fromUtf8("a\xF0\x9D\x90\x80 \xC3\xA4")),
              (QStringList{QString::fromUtf8("a\xF0\x9D\x90\x80"), " ", QString::fromUtf8("\xC3\xA4")}));
}

// Tokens follow characters as a reader sees them: a letter and its combining accent, or an
// emoji with its skin tone, never come apart.
TEST(WordDiff, tokensNeverSplitACharacterAReaderSeesAsOne) {
    const QString decomposed = QStringLiteral("cafe\u0301");
    EXPECT_EQ(WordDiff::tokenize(decomposed + " x"), (QStringList{decomposed, " ", "x"}));
    EXPECT_EQ(WordDiff::tokenize(QStringLiteral("e\u0301")), (QStringList{QStringLiteral("e\u0301")}));
    const QString thumb = QString::fromUtf8("\xF0\x9F\x91\x8D\xF0\x9F\x8F\xBD"); // with a skin tone
    EXPECT_EQ(WordDiff::tokenize("a" + thumb + "b"), (QStringList{"a", thumb, "b"}));
    // An accent added to a word changes that word whole, not a piece of it.
    const WordDiff::Result r = WordDiff::diff(u"cafe ok", decomposed + " ok");
    EXPECT_EQ(r.oldSegments.first(), (WordDiff::Segment{WordDiff::SegmentKind::removed, "cafe"}));
    EXPECT_EQ(r.newSegments.first(), (WordDiff::Segment{WordDiff::SegmentKind::added, decomposed}));
}

TEST(WordDiff, marksChangedWords) {
    WordDiff::Result r = WordDiff::diff(u"foo bar", u"foo baz");
    EXPECT_EQ(r.oldSegments,
              (QList<Segment>{{Kind::same, "foo"}, {Kind::same, " "}, {Kind::removed, "bar"}}));
    EXPECT_EQ(r.newSegments, (QList<Segment>{{Kind::same, "foo"}, {Kind::same, " "}, {Kind::added, "baz"}}));

    // Ties step back in the old list.
    r = WordDiff::diff(u"a b", u"b a");
    EXPECT_EQ(r.oldSegments, (QList<Segment>{{Kind::same, "a"}, {Kind::removed, " "}, {Kind::removed, "b"}}));
    EXPECT_EQ(r.newSegments, (QList<Segment>{{Kind::added, "b"}, {Kind::added, " "}, {Kind::same, "a"}}));

    r = WordDiff::diff(u"", u"x y");
    EXPECT_TRUE(r.oldSegments.isEmpty());
    EXPECT_EQ(r.newSegments, (QList<Segment>{{Kind::added, "x"}, {Kind::added, " "}, {Kind::added, "y"}}));

    EXPECT_EQ(WordDiff::longestCommonSubsequence({"a", " ", "b"}, {"b", " ", "a"}), (QStringList{"a"}));

    r = WordDiff::diff(u"let total = price * count;", u"let total = price * amount + tax;");
    EXPECT_EQ(joined(r.oldSegments), "let total = price * count;");
    EXPECT_EQ(joined(r.newSegments), "let total = price * amount + tax;");
}

TEST(WordDiff, mendPairsTooLargeToCompareGetNoSegments) {
    // 2,001 tokens on each side: about 4 million cells, just above the cap.
    QString big;
    for (int i = 0; i < 1000; ++i)
        big += QStringLiteral("w ");
    big += QStringLiteral("w");
    const WordDiff::Result r = WordDiff::diff(big, big + QStringLiteral("x"));
    EXPECT_TRUE(r.oldSegments.isEmpty());
    EXPECT_TRUE(r.newSegments.isEmpty());

    // Just below the cap the pair is compared.
    QString smaller;
    for (int i = 0; i < 990; ++i)
        smaller += QStringLiteral("w ");
    EXPECT_FALSE(WordDiff::diff(smaller, smaller).oldSegments.isEmpty());
}

} // namespace
