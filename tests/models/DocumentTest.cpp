/*
 * Tests the Document model and the value helpers around it. It covers the defaults of a new
 * untitled document, which content changes count as modifications, when signals fire, and language
 * detection from file names. It also covers the Languages, FileEncodings, IndentStyle and
 * LineEndings lookups, and how LessonInfo builds its lesson address. Each test builds its own
 * values, except that the LessonInfo test swaps the process-wide scheme handler query and clears
 * it at the end.
 */
#include "Models/Document.h"

#include <QDir>
#include <QSignalSpy>
#include <QStandardPaths>
#include <gtest/gtest.h>

// A modified document's title gains " *", so "Untitled" becomes "Untitled *" after one edit.
TEST(Document, newUntitledDocumentHasDefaults) {
    Document doc;
    EXPECT_EQ(doc.title(), "Untitled");
    EXPECT_EQ(doc.language(), Language::plainText);
    EXPECT_EQ(doc.cursorPosition(), (CursorPosition{1, 1, 0}));
    EXPECT_FALSE(doc.selection().has_value());
    EXPECT_EQ(doc.encoding(), TextEncoding::utf8);
    EXPECT_EQ(doc.lineEnding(), LineEnding::lf);
    EXPECT_EQ(doc.indentStyle(), IndentStyle::spaces(4));
    EXPECT_FALSE(doc.isModified());
    doc.setContent("x");
    EXPECT_EQ(doc.title(), "Untitled *");
}

// Setting identical text leaves the flag clear, but once set it is not cleared by restoring the
// original: "changed" then "hello" leaves the document modified.
TEST(Document, contentChangesMarkModifiedOnlyForRealChanges) {
    Document doc("hello");
    EXPECT_FALSE(doc.isModified());
    doc.setContent("hello");
    EXPECT_FALSE(doc.isModified());
    // Canonically equivalent: precomposed é versus e + combining acute.
    Document accented(QString::fromUtf8("caf\xC3\xA9"));
    accented.setContent(QString::fromUtf8("cafe\xCC\x81"));
    EXPECT_FALSE(accented.isModified());
    // Equivalent text is still stored as given, so the document holds exactly the new form even
    // though no change was counted.
    EXPECT_EQ(accented.content(), QString::fromUtf8("cafe\xCC\x81"));

    doc.setContent("changed");
    doc.setContent("hello");
    EXPECT_TRUE(doc.isModified());
}

// The rows check that canonicallyEquivalent only equates texts that differ in how a mark is
// composed. Differing ASCII, whether alone, before the same mark or against a mark, an added
// trailing mark and a plain prefix all count as different.
TEST(Document, canonicalEquivalenceLooksPastAsciiOnlyWhereMarksCanCombine) {
    const struct {
        const char* a;
        const char* b;
        bool equivalent;
    } cases[] = {
        {"caf\xC3\xA9 au lait", "cafe\xCC\x81 au lait", true}, // é against e + acute
        {"cafe\xCC\x81", "cafE\xCC\x81", false},               // E and e with the same mark
        {"cafe", "cafe\xCC\x81", false},                       // a mark added at the end
        {"cafex", "cafe\xCC\x81", false},                      // x against a mark
        {"a\xCC\x81"
         "b",
         "a\xCC\x81"
         "c",
         false},                         // after a mark, ASCII alone
        {"abc", "aBc", false},           // ASCII alone on both sides
        {"ab", "abc", false},            // one the start of the other
        {"A\xCC\x8A", "\xC3\x85", true}, // A + ring against Å
    };
    for (const auto& c : cases)
        EXPECT_EQ(Document::canonicallyEquivalent(QString::fromUtf8(c.a), QString::fromUtf8(c.b)),
                  c.equivalent)
            << c.a << " / " << c.b;
}

// An unchanged cursor position emits nothing. Two edits emit isModifiedChanged once, because only
// the first moves the flag from false to true.
TEST(Document, signalsFireOnlyOnRealChange) {
    Document doc;
    QSignalSpy modified(&doc, &Document::isModifiedChanged);
    QSignalSpy cursor(&doc, &Document::cursorPositionChanged);
    doc.setCursorPosition({1, 1, 0});
    EXPECT_EQ(cursor.count(), 0);
    doc.setCursorPosition({2, 3, 0});
    EXPECT_EQ(cursor.count(), 1);
    doc.setContent("a");
    doc.setContent("ab");
    EXPECT_EQ(modified.count(), 1);
}

// Extensions match ignoring case (".SWIFT"), a ".h" header is C and ".hpp" is C++. Names with no
// extension, like Makefile, and dot files such as .bashrc give plain text. An explicit language
// given to the constructor wins over the .py extension.
TEST(Document, languageFromFileNameAndExplicitChoice) {
    struct Case {
        const char* file;
        Language expected;
    };
    const Case cases[] = {
        {"/p/Main.SWIFT", Language::swift},
        {"/p/Makefile", Language::plainText},
        {"/p/a.h", Language::c},
        {"/p/a.hpp", Language::cpp},
        {"/p/Info.plist", Language::xml},
        {"/p/a.tsx", Language::typescript},
        {"/p/a.yaml", Language::yaml},
        {"/p/.bashrc", Language::plainText},
    };
    for (const Case& c : cases) {
        Document doc("", QUrl::fromLocalFile(c.file));
        EXPECT_EQ(doc.language(), c.expected) << c.file;
    }
    Document explicitDoc("", QUrl::fromLocalFile("/p/a.py"), Language::ruby);
    EXPECT_EQ(explicitDoc.language(), Language::ruby);
    EXPECT_EQ(Document("", QUrl::fromLocalFile("/p/notes.txt")).title(), "notes.txt");
}

// fromRawValue matches display names exactly, so "C++" is found and lower-case "swift" is not.
// fromExtension ignores case and accepts a long name like "GOLANG". The loop checks that every
// display name maps back to its own language.
TEST(Language, rawValuesExtensionsAndOrder) {
    EXPECT_EQ(Languages::fromRawValue(u"C++"), Language::cpp);
    EXPECT_FALSE(Languages::fromRawValue(u"swift").has_value());
    EXPECT_EQ(Languages::fileExtension(Language::yaml), "yml");
    EXPECT_EQ(Languages::fileExtension(Language::plainText), "txt");
    EXPECT_EQ(Languages::fromExtension(u""), Language::plainText);
    EXPECT_EQ(Languages::fromExtension(u"GOLANG"), Language::go);
    ASSERT_EQ(Languages::allCases().size(), 20u);
    EXPECT_EQ(Languages::allCases().front(), Language::plainText);
    EXPECT_EQ(Languages::allCases().back(), Language::sql);
    for (Language l : Languages::allCases())
        EXPECT_EQ(Languages::fromRawValue(Languages::displayName(l)), l);
    // The eight languages whose unsaved text can run (case numbers 1, 2, 3, 4, 11, 16, 17, 18).
    QList<Language> runnable;
    for (Language l : Languages::allCases())
        if (Languages::canRunUnsavedText(l))
            runnable << l;
    EXPECT_EQ(runnable,
              (QList<Language>{Language::swift, Language::python, Language::javascript, Language::typescript,
                               Language::go, Language::shell, Language::ruby, Language::php}));
}

// FileEncodings::from maps text encodings onto a smaller set: UTF-16 LE becomes utf16 while ISO
// Latin-1 falls to utf8. tabs() carries a width of 7, and spaces styles of different widths are
// unequal.
TEST(TextFormat, encodingsIndentAndLineEndings) {
    EXPECT_EQ(FileEncodings::from(TextEncoding::utf16LittleEndian), FileEncoding::utf16);
    EXPECT_EQ(FileEncodings::from(TextEncoding::isoLatin1), FileEncoding::utf8);
    EXPECT_EQ(FileEncodings::from(TextEncoding::ascii), FileEncoding::ascii);
    EXPECT_EQ(FileEncodings::rawValue(FileEncoding::utf16), "UTF-16");
    EXPECT_EQ(IndentStyle::tabs(), (IndentStyle{IndentStyle::Kind::tabs, 7}));
    EXPECT_NE(IndentStyle::spaces(2), IndentStyle::spaces(4));
    EXPECT_EQ(LineEndings::rawValue(LineEnding::crlf), "\r\n");
}

// lessonURL uses the lesson scheme when the handler query accepts it and the web address
// otherwise. A nullopt lang drops the query, while an empty string keeps "?lang=". The query is
// global, so it is cleared at the end for later tests.
TEST(LessonInfo, lessonUrlDependsOnSchemeHandler) {
    LessonInfo info{"intro", std::nullopt, 1, 3, {}, QString("ko")};
    LessonInfo::setSchemeHandlerQuery([](const QString& s) { return s == "quenlow"; });
    EXPECT_EQ(info.lessonURL()->toString(), "quenlow://lesson/intro?lang=ko");
    LessonInfo::setSchemeHandlerQuery([](const QString&) { return false; });
    EXPECT_EQ(info.lessonURL()->toString(), LessonInfo::webAddress() + "/lesson/intro?lang=ko");
    info.lang = std::nullopt;
    EXPECT_EQ(info.lessonURL()->toString(), LessonInfo::webAddress() + "/lesson/intro");
    info.lang = QString();
    EXPECT_EQ(info.lessonURL()->toString(), LessonInfo::webAddress() + "/lesson/intro?lang=");
    LessonInfo::setSchemeHandlerQuery({});
}
