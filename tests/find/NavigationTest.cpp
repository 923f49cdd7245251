// Quick open's filter and keys, and go to line's number, as plain functions.
#include "Features/Navigation/Navigation.h"
#include "QtPrinters.h"

#include <gtest/gtest.h>

using namespace Navigation;

TEST(QuickOpenFilter, filtersFileNamesIgnoringCaseInRecentOrder) {
    // Expected results are indexes into this list.
    const QList<QUrl> recent = {
        QUrl::fromLocalFile("/work/Report.md"),  QUrl::fromLocalFile("/report/notes.txt"),
        QUrl::fromLocalFile("/a/main.cpp"),      QUrl::fromLocalFile("/b/old_REPORT.txt"),
        QUrl::fromLocalFile(u"/c/Straße.md"_qs), QUrl::fromLocalFile("/c/STRASSE.txt"),
        QUrl::fromLocalFile(u"/c/İzmir.txt"_qs), QUrl::fromLocalFile(u"/c/\u212Aelvin.txt"_qs)};
    struct Case {
        const char* name;
        QString query;
        QList<int> expected;
    };
    // Only the file name is matched, so the folders "work" and "report" add nothing, and the list
    // keeps its order. Case is ignored by full folding: "straße" and "STRAẞE" find both "Straße"
    // and "STRASSE", "i" with U+0307 finds "İzmir", and "kelvin" finds the name starting with the
    // Kelvin sign. An empty query keeps all eight.
    const Case cases[] = {
        {"empty_listsEverything", "", {0, 1, 2, 3, 4, 5, 6, 7}},
        {"anyCase_keepsRecentOrder", "rEpOrT", {0, 3}},
        {"foldersAreNotMatched", "work", {}},
        {"middleOfTheName", "in.c", {2}},
        {"noMatch", "zzz", {}},
        {"sharpS_findsSS_andBack", u"straße"_qs, {4, 5}},
        {"capitalSharpS_findsBoth", u"STRAẞE"_qs, {4, 5}},
        {"dottedCapitalI_findsICombiningDot", u"i\u0307zmir"_qs, {6}},
        {"kelvinSign_isK", "kelvin", {7}},
    };
    for (const Case& c : cases) {
        QList<QUrl> expected;
        for (int i : c.expected)
            expected << recent[i];
        EXPECT_EQ(filteredFiles(recent, c.query), expected) << c.name;
    }
}

TEST(QuickOpenKeys, downAndUpStopAtTheEnds) {
    struct Case {
        const char* name;
        int selected;
        int rows;
        int step;
        int expected;
    };
    // The result stays within 0 to rows - 1, and an empty list gives 0.
    const Case cases[] = {
        {"down_moves", 0, 3, 1, 1}, {"down_staysOnTheLastRow", 2, 3, 1, 2}, {"down_emptyList", 0, 0, 1, 0},
        {"up_moves", 2, 3, -1, 1},  {"up_staysOnTheFirstRow", 0, 3, -1, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(movedSelection(c.selected, c.rows, c.step), c.expected) << c.name;
}

TEST(GoToLineParse, readsASignedDecimalThatFitsIn64Bits) {
    struct Case {
        QString text;
        std::optional<qint64> value;
    };
    // Accepted: one optional sign, then ASCII digits only, with leading zeros allowed and any
    // value in qint64, including its minimum. One past the maximum, any space, a bare sign, two
    // signs or a non-ASCII digit gives no value.
    const Case cases[] = {
        {"42", 42},
        {"+7", 7},
        {"-3", -3},
        {"007", 7},
        {"0", 0},
        {"9223372036854775807", Q_INT64_C(9223372036854775807)},
        {"-9223372036854775808", std::numeric_limits<qint64>::min()},
        {"9223372036854775808", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"+", std::nullopt},
        {"-", std::nullopt},
        {" 5", std::nullopt},
        {"5 ", std::nullopt},
        {"1 2", std::nullopt},
        {"abc", std::nullopt},
        {"12a", std::nullopt},
        {"+-1", std::nullopt},
        {"\u0665", std::nullopt}, // a digit, but not an ASCII one
    };
    for (const Case& c : cases)
        EXPECT_EQ(parseLineNumber(c.text), c.value) << c.text.toStdString();
}

TEST(GoToLineParse, valuesAreClampedToTheLinesThereAre) {
    // The line is kept within 1 to the line count: 0 and negatives go to 1, and qint64's maximum
    // goes to 200.
    EXPECT_EQ(clampLine(0, 200), 1);
    EXPECT_EQ(clampLine(-3, 200), 1);
    EXPECT_EQ(clampLine(150, 200), 150);
    EXPECT_EQ(clampLine(999999, 200), 200);
    EXPECT_EQ(clampLine(std::numeric_limits<qint64>::max(), 200), 200);
}
