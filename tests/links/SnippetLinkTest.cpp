/*
 * Checks how a snippet link is parsed into a Request (code, language, run flag and optional lesson
 * details) and how a failed parse is reported. Two helpers wrap SnippetLink::parse. requestOf
 * returns the Request and records a non-fatal failure when parsing fails. failureOf returns only
 * the Failure, or nothing when the link opens. Most tests are tables of named rows run in a loop,
 * with every expectation tagged by the row name so a failing row can be found. The rows cover
 * base64 decoding, query items where the first occurrence of a name wins, host and scheme
 * matching, lesson region parsing and log texts.
 */
#include "App/SnippetLink.h"
#include "LinksTestSupport.h"

#include <gtest/gtest.h>

using linkstest::urlSafe;
using SnippetLink::Failure;
using SnippetLink::Request;

namespace {

// On failure this returns a default-constructed Request after ADD_FAILURE instead of calling
// std::get on the wrong alternative, which would throw; the calling test keeps running and later
// expectations simply compare against empty fields.
Request requestOf(const QString& link) {
    const SnippetLink::Result result = SnippetLink::parse(link);
    if (const auto* failure = std::get_if<Failure>(&result)) {
        ADD_FAILURE() << "link failed: " << link.toStdString() << " (" << int(*failure) << ")";
        return {};
    }
    return std::get<Request>(result);
}

// Unlike requestOf, a successful parse is not an error here: nullopt means the link opened, so one
// table column can hold both expected successes and expected failures.
std::optional<Failure> failureOf(const QString& link) {
    const SnippetLink::Result result = SnippetLink::parse(link);
    if (const auto* failure = std::get_if<Failure>(&result))
        return *failure;
    return std::nullopt;
}

} // namespace

// Padding is optional on input: a length with remainder 2 modulo 4 takes two '=' and remainder 3
// takes one, so "YQ" decodes to "a" and "YWI" to "ab". Remainder 1, as in the five-character
// "YWJjZ", can never be valid base64 and fails.
TEST(SnippetLink, decodesCodeWithOrWithoutPadding) {
    struct Case {
        const char* name;
        QString value;
        std::optional<QString> code; // nothing: decoding fails
    };
    const QString text = QStringLiteral("print(\"héllo\") # ~~~?>?>>>");
    // The same UTF-8 bytes in the standard alphabet with padding, so both alphabets are checked
    // against one text.
    const QString padded = QString::fromLatin1(text.toUtf8().toBase64());
    const QString urlSafeText = urlSafe(text.toUtf8());
    // The sample is chosen so its encoding contains a character that differs between the two
    // alphabets; without one, the urlSafeAlphabet row would only repeat the standard one.
    ASSERT_TRUE(urlSafeText.contains(u'-') || urlSafeText.contains(u'_')) << "the sample must use - or _";
    const Case cases[] = {
        {"remainder2_getsTwoPads", "YQ", "a"},
        {"remainder3_getsOnePad", "YWI", "ab"},
        {"alreadyPadded_unchanged", "YQ==", "a"},
        {"partlyPadded_completed", "YQ=", "a"},
        {"remainder1_fails", "YWJjZ", std::nullopt},
        {"urlSafeAlphabet", urlSafeText, text},
        {"standardAlphabet", padded, text},
        {"empty_isEmptySnippet", "", ""},
        {"spaceInside_fails", "YW Jj", std::nullopt},
        {"paddingInTheMiddle_fails", "YQ==YQ==", std::nullopt},
        {"tripleEquals_fails", "Y===", std::nullopt},
        {"notUtf8_fails", urlSafe("\xff\xfe"), std::nullopt},
        {"encodedSurrogate_fails", urlSafe("\xed\xa0\x80"), std::nullopt},
        {"overlongSlash_fails", urlSafe("\xc0\xaf"), std::nullopt},
        {"nonAsciiLetter_fails", QStringLiteral("YQé="), std::nullopt},
    };
    // decodeCode returns an optional string, so comparing with the row's optional checks both the
    // decoded text and the rows where decoding must fail, including bytes that are not valid
    // UTF-8.
    for (const Case& c : cases)
        EXPECT_EQ(SnippetLink::decodeCode(c.value), c.code) << c.name;
}

// Language names are matched ignoring case, and an unknown or valueless lang falls back to plain
// text. run is true only for 1 or true in any letter case. For both items the first occurrence
// wins, so "&run=0&run=1" stays false.
TEST(SnippetLink, decodedLinkCarriesCodeLanguageAndRun) {
    const QString code = urlSafe("print(1)\n");
    struct Case {
        const char* name;
        QString query;
        Language language;
        bool run;
    };
    // Values are compared exactly after percent decoding: "%201" (a space then 1) and "+1" are
    // both not a run request.
    const Case cases[] = {
        {"langAbsent_plainText", "", Language::plainText, false},
        {"langUpperCase", "&lang=PY", Language::python, false},
        {"langUnknown_plainText", "&lang=zzz", Language::plainText, false},
        {"langWithoutValue_plainText", "&lang", Language::plainText, false},
        {"firstLangDecides", "&lang=go&lang=py", Language::go, false},
        {"run1", "&run=1", Language::plainText, true},
        {"runTrue", "&run=true", Language::plainText, true},
        {"runTRUE", "&run=TRUE", Language::plainText, true},
        {"runTitleCase", "&run=True", Language::plainText, true},
        {"runYes_no", "&run=yes", Language::plainText, false},
        {"run0_no", "&run=0", Language::plainText, false},
        {"runSpaceThen1_no", "&run=%201", Language::plainText, false},
        {"runWithoutValue_no", "&run", Language::plainText, false},
        {"firstRunDecides", "&run=0&run=1", Language::plainText, false},
        {"plusStaysPlus", "&run=+1", Language::plainText, false},
    };
    for (const Case& c : cases) {
        // The code item comes first and each row's query starts with '&', so the empty query
        // checks the code item alone.
        const Request r = requestOf("kelvoedit://open?code=" + code + c.query);
        EXPECT_EQ(r.code, "print(1)\n") << c.name;
        EXPECT_EQ(r.language, c.language) << c.name;
        EXPECT_EQ(r.run, c.run) << c.name;
        // None of these links has a learnSlug item, so no lesson details may appear.
        EXPECT_FALSE(r.lessonInfo) << c.name;
    }
}

// Only the lower-case host open is accepted, while path, fragment, user info and a numeric port
// are ignored. invalidLink covers anything wrong with the URL and a missing or valueless code
// item; decodeFailure is kept for a code value that is present but not decodable.
TEST(SnippetLink, invalidLinksAndDecodeFailures) {
    const QString code = urlSafe("x");
    struct Case {
        const char* name;
        QString link;
        std::optional<Failure> failure; // nothing: the link opens
    };
    // Percent escapes are decoded before base64, so "YW%4A%6A" becomes "YWJj". In
    // firstCodeDecides_badThenGood, %25 decodes to "%", which is not base64, so the link fails
    // even though a later code item is good. A value whose decoding is not UTF-8, as with %FF,
    // counts as no value and gives invalidLink. A malformed escape in any other item rejects the
    // whole link.
    const Case cases[] = {
        {"hostOpen", "kelvoedit://open?code=" + code, std::nullopt},
        {"pathIgnored", "kelvoedit://open/any/path?code=" + code, std::nullopt},
        {"fragmentIgnored", "kelvoedit://open?code=" + code + "#code=", std::nullopt},
        {"userAndPortAllowed", "kelvoedit://me@open:80?code=" + code, std::nullopt},
        {"hostCapitalised", "kelvoedit://Open?code=" + code, Failure::invalidLink},
        {"otherHost", "kelvoedit://run?code=" + code, Failure::invalidLink},
        {"noHost", "kelvoedit:open?code=" + code, Failure::invalidLink},
        {"emptyHost", "kelvoedit://?code=" + code, Failure::invalidLink},
        {"badPort", "kelvoedit://open:x?code=" + code, Failure::invalidLink},
        {"noQuery", "kelvoedit://open", Failure::invalidLink},
        {"noCodeItem", "kelvoedit://open?lang=py", Failure::invalidLink},
        {"codeWithoutEquals", "kelvoedit://open?code", Failure::invalidLink},
        {"codeNameCaseDiffers", "kelvoedit://open?Code=" + code, Failure::invalidLink},
        {"emptyCode_opens", "kelvoedit://open?code=", std::nullopt},
        {"firstCodeWithoutValueDecides", "kelvoedit://open?code&code=" + code, Failure::invalidLink},
        {"firstCodeDecides_badThenGood", "kelvoedit://open?code=%25&code=" + code, Failure::decodeFailure},
        {"codeRemainder1", "kelvoedit://open?code=YWJjZ", Failure::decodeFailure},
        {"codeNotUtf8", "kelvoedit://open?code=" + urlSafe("\xc3"), Failure::decodeFailure},
        {"percentEncodedCode", "kelvoedit://open?code=YW%4A%6A", std::nullopt},
        {"malformedPercent", "kelvoedit://open?code=" + code + "&x=%G1", Failure::invalidLink},
        {"truncatedPercent", "kelvoedit://open?code=" + code + "&x=%1", Failure::invalidLink},
        {"rawSpace", "kelvoedit://open?code=" + code + "&learnTitle=a b", Failure::invalidLink},
        {"rawNewline", "kelvoedit://open?code=" + code + "\n", Failure::invalidLink},
        {"percentValueNotUtf8_isNoValue", "kelvoedit://open?code=%FF", Failure::invalidLink},
        {"emptyText", "", Failure::invalidLink},
        {"otherScheme", "kelvoeditx://open?code=" + code, Failure::invalidLink},
        {"schemeCase", "KELVOEDIT://open?code=" + code, Failure::invalidLink},
        {"schemeOnly", "kelvoedit:", Failure::invalidLink},
    };
    for (const Case& c : cases)
        EXPECT_EQ(failureOf(c.link), c.failure) << c.name;
}

// isSnippetLink compares only the scheme prefix, case-sensitively. Anything after the colon
// counts, even without slashes, while a path that merely contains the scheme text further in does
// not.
TEST(SnippetLink, schemeIsComparedExactly) {
    EXPECT_TRUE(SnippetLink::isSnippetLink(u"kelvoedit://open?code="));
    EXPECT_TRUE(SnippetLink::isSnippetLink(u"kelvoedit:anything"));
    EXPECT_FALSE(SnippetLink::isSnippetLink(u"KelvoEdit://open?code="));
    EXPECT_FALSE(SnippetLink::isSnippetLink(u"kelvoeditor://open"));
    EXPECT_FALSE(SnippetLink::isSnippetLink(u"/home/me/kelvoedit:x"));
}

// The region value splits at '-', and a side that is not a plain ASCII number (optionally with
// '+') is skipped. A single usable side serves as both start and end, and none leaves the default
// 1-1. So "x-7" gives 7-7 and "3-7-9" keeps 3-7. A number beyond the 64-bit signed range is
// skipped, while one inside it is clamped to the int maximum.
TEST(SnippetLink, lessonItems) {
    // Every link here carries a slug, which is what makes lessonInfo present in each row.
    const QString base = "kelvoedit://open?code=" + urlSafe("x") + "&learnSlug=intro-1";
    struct Case {
        const char* name;
        QString query;
        int start;
        int end;
    };
    const Case regions[] = {
        {"absent", "", 1, 1},
        {"withoutValue", "&learnRegion", 1, 1},
        {"3-7", "&learnRegion=3-7", 3, 7},
        {"7-3_notReordered", "&learnRegion=7-3", 7, 3},
        {"5", "&learnRegion=5", 5, 5},
        {"-5", "&learnRegion=-5", 5, 5},
        {"x-7", "&learnRegion=x-7", 7, 7},
        {"3-7-9", "&learnRegion=3-7-9", 3, 7},
        {"a-b", "&learnRegion=a-b", 1, 1},
        {"plusSign", "&learnRegion=%2B3-%2B4", 3, 4},
        {"plusOnly_skipped", "&learnRegion=%2B-4", 4, 4},
        {"leadingSpace_skipped", "&learnRegion=%203-4", 4, 4},
        {"arabicDigits_skipped", "&learnRegion=%D9%A3-4", 4, 4},
        {"int64Max_clampedToIntMax", "&learnRegion=9223372036854775807-2", std::numeric_limits<int>::max(),
         2},
        {"overflow_skipped", "&learnRegion=9223372036854775808-2", 2, 2},
        {"zero", "&learnRegion=0-0", 0, 0},
        {"firstRegionDecides", "&learnRegion=2-3&learnRegion=4-5", 2, 3},
    };
    for (const Case& c : regions) {
        const Request r = requestOf(base + c.query);
        ASSERT_TRUE(r.lessonInfo) << c.name;
        EXPECT_EQ(r.lessonInfo->regionStart, c.start) << c.name;
        EXPECT_EQ(r.lessonInfo->regionEnd, c.end) << c.name;
    }

    // learnRequires splits at commas and drops empty parts ("A,,B" gives A and B), and learnLang
    // is lower-cased.
    const Request full = requestOf(base + "&learnTitle=Hello%2C%20World&learnRequires=A,,B&learnLang=KO-kr");
    ASSERT_TRUE(full.lessonInfo);
    EXPECT_EQ(full.lessonInfo->slug, "intro-1");
    EXPECT_EQ(full.lessonInfo->title, "Hello, World");
    EXPECT_EQ(full.lessonInfo->requiredEnv, (QStringList{"A", "B"}));
    EXPECT_EQ(full.lessonInfo->lang, "ko-kr");

    // An absent title or lang stays nullopt, which is distinct from the empty strings that an item
    // with '=' and no text produces.
    const Request bare = requestOf(base);
    ASSERT_TRUE(bare.lessonInfo);
    EXPECT_EQ(bare.lessonInfo->title, std::nullopt);
    EXPECT_TRUE(bare.lessonInfo->requiredEnv.isEmpty());
    EXPECT_EQ(bare.lessonInfo->lang, std::nullopt);

    const Request emptyFields = requestOf(base + "&learnTitle=&learnLang=");
    EXPECT_EQ(emptyFields.lessonInfo->title, QString());
    EXPECT_EQ(emptyFields.lessonInfo->lang, QString());

    // Parts are neither trimmed nor deduplicated: " B" keeps its space and A appears twice.
    const Request spaced = requestOf(base + "&learnRequires=A,%20B,A");
    EXPECT_EQ(spaced.lessonInfo->requiredEnv, (QStringList{"A", " B", "A"}));
}

// A slug that is absent, valueless or empty suppresses all lesson details even when other learn
// items are present. Since the first learnSlug decides, a later non-empty one does not help.
TEST(SnippetLink, noLessonWithoutSlug) {
    const QString rest = "&learnTitle=T&learnRegion=2-3&learnRequires=KEY&learnLang=ko";
    const QString code = "kelvoedit://open?code=" + urlSafe("x");
    EXPECT_FALSE(requestOf(code + "&learnSlug=" + rest).lessonInfo);
    EXPECT_FALSE(requestOf(code + "&learnSlug" + rest).lessonInfo);
    EXPECT_FALSE(requestOf(code + rest).lessonInfo);
    EXPECT_FALSE(requestOf(code + "&learnSlug=&learnSlug=s" + rest).lessonInfo);
}

// The invalid-link text repeats the link verbatim, with sequences such as %s and %n unchanged; the
// decode-failure text leaves the link out.
TEST(SnippetLink, logTexts) {
    const QString link = "kelvoedit://nope?%s%n";
    EXPECT_EQ(SnippetLink::logText(Failure::invalidLink, link),
              "kelvoedit:// invalid URL: kelvoedit://nope?%s%n");
    EXPECT_EQ(SnippetLink::logText(Failure::decodeFailure, link), "kelvoedit:// failed to decode code");
}

// 300,000 bytes encode to exactly 400,000 base64 characters (300,000 / 3 × 4), and the lang and
// run items after that value must still be read.
TEST(SnippetLink, longLinkDecodes) {
    const QByteArray big(300'000, 'a');
    const Request r = requestOf("kelvoedit://open?code=" + urlSafe(big) + "&lang=py&run=1");
    EXPECT_EQ(r.code.size(), big.size());
    EXPECT_TRUE(r.run);
}
