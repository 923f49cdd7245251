// The run question shows code exactly as its interpreter reads it: every character that is not
// visible by Unicode's own properties is a mark, and code that an interpreter would read as other
// lines or other text (line breaks other than LF and CR LF, a source encoding other than UTF-8)
// is refused. The interpreter tests show that each refused snippet would indeed have run code the
// question did not show.
#include "App/RunQuestion.h"
#include "App/RunQuestionDialog.h"
#include "LinksTestSupport.h"
#include "QtPrinters.h"
#include "Services/PlainLine.h"
#include "Services/ProcessSupport.h"
#include "TestEnvironment.h"

#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QPlainTextEdit>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <vector>

using namespace Qt::StringLiterals;

namespace {

QString fromCodePoint(char32_t c) {
    if (QChar::requiresSurrogates(c))
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    return QString(QChar(char16_t(c)));
}

// Unicode's own tables, read from the files Unicode publishes: the general category of every
// code point (UnicodeData.txt, unlisted ones unassigned) and Default_Ignorable_Code_Point
// (DerivedCoreProperties.txt).
struct UnicodeTables {
    std::vector<QString> category = std::vector<QString>(0x110000, QStringLiteral("Cn"));
    std::vector<bool> ignorable = std::vector<bool>(0x110000, false);
};

const QString unicodeFolder = QStringLiteral("/usr/share/unicode");

std::optional<UnicodeTables> readUnicodeTables() {
    QFile data(unicodeFolder + "/UnicodeData.txt");
    QFile derived(unicodeFolder + "/DerivedCoreProperties.txt");
    if (!data.open(QIODevice::ReadOnly) || !derived.open(QIODevice::ReadOnly))
        return std::nullopt;
    UnicodeTables tables;
    std::optional<uint> rangeStart;
    for (const QByteArray& line : data.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split(';');
        if (fields.size() < 3)
            continue;
        const uint code = fields[0].toUInt(nullptr, 16);
        const QString category = QString::fromLatin1(fields[2]);
        if (fields[1].endsWith(", First>")) {
            rangeStart = code;
            continue;
        }
        for (uint c = rangeStart.value_or(code); c <= code; ++c)
            tables.category[c] = category;
        rangeStart.reset();
    }
    for (const QByteArray& line : derived.readAll().split('\n')) {
        const QList<QByteArray> fields = line.split('#').first().split(';');
        if (fields.size() != 2 || fields[1].trimmed() != "Default_Ignorable_Code_Point")
            continue;
        const QList<QByteArray> bounds = fields[0].trimmed().split('.');
        const uint first = bounds.first().toUInt(nullptr, 16);
        const uint last = bounds.last().toUInt(nullptr, 16);
        for (uint c = first; c <= last; ++c)
            tables.ignorable[c] = true;
    }
    return tables;
}

// The rule, written from the tables: letters, marks, numbers, punctuation, symbols and the plain
// space, unless default-ignorable.
bool visibleByTables(const UnicodeTables& tables, char32_t c) {
    if (tables.ignorable[c])
        return false;
    return c == u' ' || QStringLiteral("LMNPS").contains(tables.category[c][0]);
}

// Visible by its properties, and yet drawn blank: the braille blank.
constexpr char32_t drawnBlank[] = {0x2800};

// The run of the question's dialog on `prompt`: its code view's text and whether it offers Run.
struct AskedQuestion {
    QString code;
    QString details;
    bool hasRun = false;
    QStringList buttons;
};

AskedQuestion ask(const RunQuestion::Prompt& prompt) {
    AskedQuestion asked;
    linkstest::whenModalShows<QDialog>([&asked](QDialog* d) {
        asked.code = d->findChild<QPlainTextEdit*>("codePreview")->toPlainText();
        asked.details = d->findChild<QLabel*>("details")->text();
        for (QPushButton* button : d->findChildren<QPushButton*>())
            asked.buttons << button->text();
        asked.hasRun = asked.buttons.contains("Run");
        d->reject();
    });
    EXPECT_FALSE(RunQuestionDialog::ask(prompt));
    return asked;
}

// Runs `code` saved as a file with the interpreter `program` in a folder of its own, and says
// whether it made the file "ran" there.
struct Interpreter {
    const char* program;
    const char* extension;
    Language language;
};

bool wouldRunMarker(const Interpreter& interpreter, const QString& code) {
    QTemporaryDir dir(kelvotest::testHome() + "/interpreter-XXXXXX");
    QFile file(dir.filePath(QStringLiteral("snippet.") + interpreter.extension));
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(code.toUtf8());
    file.close();
    QProcess process;
    process.setWorkingDirectory(dir.path());
    process.setProgram(ProcessSupport::findExecutable({}, QString::fromLatin1(interpreter.program)));
    process.setArguments({file.fileName()});
    process.setStandardInputFile(QProcess::nullDevice());
    process.start();
    EXPECT_TRUE(process.waitForFinished(60000)) << interpreter.program;
    return QFileInfo::exists(dir.filePath("ran"));
}

bool isInstalled(const char* program) {
    return !ProcessSupport::findExecutable({}, QString::fromLatin1(program)).isEmpty();
}

// Counts how often the document is laid out again with text in it (laying out an empty document,
// as a change of its wrap mode does before the text comes, is no work).
class CountingLayout : public QPlainTextDocumentLayout {
public:
    using QPlainTextDocumentLayout::QPlainTextDocumentLayout;
    int changes = 0;

protected:
    void documentChanged(int from, int charsRemoved, int charsAdded) override {
        if (document()->characterCount() > 1)
            ++changes;
        QPlainTextDocumentLayout::documentChanged(from, charsRemoved, charsAdded);
    }
};

} // namespace

// Over every code point, against Unicode's own tables: only what is visible by its properties
// shows as itself, in the question and in every plain line of outside text.
TEST(RunQuestion, marksEveryCharacterThatIsNotVisibleByItsUnicodeProperties) {
    const std::optional<UnicodeTables> tables = readUnicodeTables();
    if (!tables)
        GTEST_SKIP() << "Unicode's data files are not in " << unicodeFolder.toStdString()
                     << " (Debian's unicode-data package installs them)";
    QStringList wrong;
    int checked = 0;
    for (char32_t c = 0; c <= 0x10FFFF; ++c) {
        const bool visible = visibleByTables(*tables, c);
        // A character newer than the Unicode Qt knows is unassigned to Qt, and marked: shown as
        // a mark rather than trusted, which is the safe side.
        const bool unknownToQt = QChar::unicodeVersion(c) == QChar::Unicode_Unassigned;
        const bool marked = RunQuestion::isShownAsMarker(c);
        const bool expectedMarked =
            !visible || std::find(std::begin(drawnBlank), std::end(drawnBlank), c) != std::end(drawnBlank);
        const bool right = marked == expectedMarked && PlainLine::isVisible(c) == visible;
        if (!right && !(unknownToQt && marked && !PlainLine::isVisible(c))) {
            if (wrong.size() < 20)
                wrong << QStringLiteral("U+%1 %2%3 marked=%4")
                             .arg(uint(c), 4, 16, QLatin1Char('0'))
                             .arg(tables->category[c], tables->ignorable[c] ? " ignorable" : "")
                             .arg(marked);
            else
                wrong.last() = "…";
        }
        ++checked;
    }
    EXPECT_EQ(checked, 0x110000);
    EXPECT_TRUE(wrong.isEmpty()) << wrong.join(", ").toStdString();
}

// The characters that hid code from the question before, shown as marks, in the shown text and
// in the real dialog, and a Python snippet that used one to make two names look like one.
TEST(RunQuestion, marksTheCharactersThatHidCode) {
    std::vector<char32_t> hidden = {0x180B,  0x180C,  0x180D,  0x180F,  0x17B4,   0x17B5, 0x2065,
                                    0xE0080, 0xE0FFF, 0xE0500, 0xF0000, 0x10FFFD, 0xE000, 0x0378};
    for (char32_t c = 0xFFF0; c <= 0xFFF8; ++c)
        hidden.push_back(c);
    for (const char32_t c : hidden) {
        const QString code = "cmd" + fromCodePoint(c) + " = 1\n";
        const QString shown = RunQuestion::shownText(code);
        const QString hex = QString::number(uint(c), 16).toUpper().rightJustified(4, u'0');
        EXPECT_EQ(shown, u"cmd\u27E8U+"_s + hex + u"\u27E9 = 1\n"_s) << hex.toStdString();
    }

    const QString code = u"import os\ncmd = \"id > owned\"\ncmd\u180B = \"echo hello\"\nos.system(cmd)\n"_s;
    const AskedQuestion asked = ask(RunQuestion::prompt(code, Language::python, std::nullopt));
    EXPECT_TRUE(asked.code.contains(u"cmd\u27E8U+180B\u27E9 = \"echo hello\""_s)) << asked.code.toStdString();
    EXPECT_FALSE(asked.code.contains(QChar(0x180B)));
}

// A long run of one hidden character is one mark that counts it, so no run makes the question
// long to show; shorter runs show every character.
TEST(RunQuestion, longRunsOfOneHiddenCharacterAreOneCountedMark) {
    const struct {
        QString code;
        QString shown;
    } cases[] = {
        {"\t\tx", u"\u2192\t\u2192\tx"_s},
        {QString(RunQuestion::longTabRun, u'\t') + "x", u"\u27E816 tabs\u27E9x"_s},
        {"a" + QString(100000, u'\t'), u"a\u27E8100000 tabs\u27E9"_s},
        {u"a\u200B\u200B\u200Bb"_s, u"a\u27E8ZWSP\u27E9\u27E8ZWSP\u27E9\u27E8ZWSP\u27E9b"_s},
        {u"a\u200B\u200B\u200B\u200Bb"_s, u"a\u27E84 \u00D7 ZWSP\u27E9b"_s},
        {"a" + QString(100000, QChar(0x180B)), u"a\u27E8100000 \u00D7 U+180B\u27E9"_s},
        {u"x"_s + u"\U000E0080"_s.repeated(5), u"x\u27E85 \u00D7 U+E0080\u27E9"_s},
        {u"\u200B\u200C\u200B\u200C"_s,
         u"\u27E8ZWSP\u27E9\u27E8ZWNJ\u27E9\u27E8ZWSP\u27E9\u27E8ZWNJ\u27E9"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunQuestion::shownText(c.code), c.shown);
}

// Code whose lines break other than with LF or CR LF is refused, naming each line and its break;
// LF and CR LF run. Each refused snippet would have run what the question showed as a comment.
namespace {

struct LineBreak {
    const char* name;
    char32_t character;
};
const LineBreak oddBreaks[] = {{"CR", u'\r'}, {"VT", 0x0B},   {"FF", 0x0C},
                               {"NEL", 0x85}, {"LS", 0x2028}, {"PS", 0x2029}};

// Code that reads as a harmless line and a comment where the editor breaks the line, and runs a
// marker where the interpreter does not. (Ruby's strings hold line breaks and its comments start
// at any "#", so it reads such code as the editor shows it.)
struct BreakSnippet {
    Interpreter interpreter;
    QString code;   // "{B}" stands for the break
    bool joinsAtCR; // whether the interpreter reads a lone CR as part of the line
};
const BreakSnippet breakSnippets[] = {
    {{"bash", "sh", Language::shell}, u"echo \"Hello\"{B}#; touch ran\n"_s, true},
    {{"python3", "py", Language::python}, u"s = \"x{B}# \"; open(\"ran\", \"w\")\n"_s, false},
    {{"node", "js", Language::javascript},
     u"let s = \"x{B}// \"; require(\"fs\").writeFileSync(\"ran\", \"\")\n"_s,
     false},
};

QString withBreak(const BreakSnippet& snippet, const LineBreak& lineBreak) {
    QString code = snippet.code;
    return code.replace("{B}", fromCodePoint(lineBreak.character));
}

} // namespace

TEST(RunQuestion, refusesLineBreaksOtherThanLfAndCrLf) {
    for (const BreakSnippet& snippet : breakSnippets) {
        for (const LineBreak& lineBreak : oddBreaks) {
            SCOPED_TRACE(std::string(snippet.interpreter.program) + " " + lineBreak.name);
            const RunQuestion::Prompt prompt = RunQuestion::prompt(
                withBreak(snippet, lineBreak), snippet.interpreter.language, std::nullopt);
            EXPECT_TRUE(prompt.refusal.contains(QStringLiteral("Line 1 ends with")) &&
                        prompt.refusal.contains(QStringLiteral("(%1").arg(lineBreak.name)))
                << prompt.refusal.toStdString();
        }
    }

    const struct {
        QString code;
        QStringList said; // what the refusal says, in order; empty where the code may run
    } cases[] = {
        {"a\nb\r\nc\n", {}},
        {"a\r\nb", {}},
        {u"a\nb\rc\u2028d\ne\u000Cf"_s,
         {"Line 2 ends with a carriage return alone (CR)", "line 3 with a line separator (LS, U+2028)",
          "line 5 with a form feed (FF)"}},
        {"a\r\r\n", {"Line 1 ends with a carriage return alone (CR)"}},
        {QString("x\r").repeated(8), {"Line 1 ends", "line 5 with", "and 3 more lines"}},
    };
    for (const auto& c : cases) {
        const QString refusal = SnippetLink::runRefusal(c.code, Language::shell);
        EXPECT_EQ(refusal.isEmpty(), c.said.isEmpty()) << refusal.toStdString();
        qsizetype from = 0;
        for (const QString& part : c.said) {
            const qsizetype at = refusal.indexOf(part, from);
            EXPECT_GE(at, 0) << part.toStdString() << " in " << refusal.toStdString();
            from = std::max(from, at);
        }
    }

    // The question shows the code with its marks, says why, and offers only Cancel.
    const AskedQuestion asked =
        ask(RunQuestion::prompt(u"echo \"Hello\"\r#; touch ran\n"_s, Language::shell, std::nullopt));
    EXPECT_EQ(asked.buttons, QStringList{"Cancel"});
    EXPECT_TRUE(asked.details.contains("Line 1 ends with a carriage return alone (CR)"))
        << asked.details.toStdString();
    EXPECT_TRUE(asked.code.contains(u"\u27E8CR\u27E9\n#; touch ran"_s)) << asked.code.toStdString();
}

// Each refused snippet would have run what the question showed as a string and a comment.
class RefusedLineBreaks : public ::testing::TestWithParam<BreakSnippet> {};

TEST_P(RefusedLineBreaks, wouldHaveRunHiddenCode) {
    const BreakSnippet& snippet = GetParam();
    if (!isInstalled(snippet.interpreter.program))
        GTEST_SKIP() << snippet.interpreter.program << " is not installed";
    EXPECT_FALSE(wouldRunMarker(snippet.interpreter, withBreak(snippet, {"LF", u'\n'})))
        << "broken where the editor breaks it, the snippet runs nothing hidden";
    for (const LineBreak& lineBreak : oddBreaks) {
        SCOPED_TRACE(lineBreak.name);
        if (lineBreak.character != u'\r' || snippet.joinsAtCR)
            EXPECT_TRUE(wouldRunMarker(snippet.interpreter, withBreak(snippet, lineBreak)))
                << "the snippet is harmless after all";
    }
}

INSTANTIATE_TEST_SUITE_P(RunQuestion, RefusedLineBreaks, ::testing::ValuesIn(breakSnippets),
                         [](const ::testing::TestParamInfo<BreakSnippet>& info) {
                             return std::string(info.param.interpreter.program);
                         });

namespace {

// Read as Windows-31J, the last byte of "с" (U+0441) swallows the backslash, so the quote
// ends the string and File.write runs; read as UTF-8, it is one string and a comment.
const QString rubyBody = u"puts \"\u0441\\\"; File.write(\"ran\", \"x\"); #\"\n"_s;
// Read as UTF-7, "+AAo-" is a line break, so the comment's rest is a statement.
const QString pythonBody = u"print(\"hi\")  # +AAo-open(\"ran\", \"w\")\n"_s;
const Interpreter ruby{"ruby", "rb", Language::ruby};
const Interpreter python{"python3", "py", Language::python};
struct EncodingCase {
    const char* name;
    Interpreter interpreter;
    QString code;
    bool runsMarker; // whether the interpreter, given the code, runs what the question hides
};
const EncodingCase encodingCases[] = {
    {"ruby -Ks on the first line", ruby, "#!/usr/bin/ruby -Ks\n" + rubyBody, true},
    {"ruby -wKs", ruby, "#!/usr/bin/ruby -wKs\n" + rubyBody, true},
    {"ruby -KS through env", ruby, "#!/usr/bin/env ruby -KS\n" + rubyBody, true},
    {"ruby -x then -Ks", ruby, "#!/usr/bin/ruby -x -Ks\n" + rubyBody, true},
    {"ruby -Ke", ruby, "#!ruby -Ke\n" + rubyBody, false},
    {"ruby -Kn", ruby, "#!ruby -Kn\n" + rubyBody, false},
    {"ruby -E", ruby, "#!ruby -E Shift_JIS\n" + rubyBody, false},
    {"ruby -Eext:int", ruby, "#!ruby -Eutf-8:Shift_JIS\n" + rubyBody, false},
    {"ruby --encoding=", ruby, "#!ruby --encoding=Shift_JIS\n" + rubyBody, false},
    {"ruby --encoding name", ruby, "#!ruby --encoding EUC-JP\n" + rubyBody, false},
    {"ruby --external-encoding", ruby, "#!ruby --external-encoding=sjis\n" + rubyBody, false},
    {"ruby's later shebang when the first names another program", ruby,
     "#!/bin/sh\nexit 0\n#!ruby -Ks\n" + rubyBody, true},
    {"ruby's magic comment after a later shebang", ruby,
     "#!/bin/sh\nexit 0\n#!ruby\n# coding: shift_jis\n" + rubyBody, true},
    {"ruby's magic comment with spaces", ruby, "#!ruby\n#coding   :  shift_jis\n" + rubyBody, true},
    {"ruby's vim form", ruby, "# vim: set fileencoding=shift_jis :\n" + rubyBody, true},
    {"python after a form feed", python, "\f# coding=utf_7\n" + pythonBody, true},
    {"python's emacs form with a mode", python, "# -*- mode: python; coding: utf-7 -*-\n" + pythonBody, true},
    {"python's vim form", python, "# vim: set fileencoding=utf-7 :\n" + pythonBody, true},
    {"python with tabs", python, "  \t# coding:\tutf-7\n" + pythonBody, true},
    {"python on line 2", python, "#!/usr/bin/env python3\n# -*- coding: utf-7 -*-\n" + pythonBody, true},
};

} // namespace

// Encodings an interpreter takes from the text outside a coding line are refused as a coding line
// is.
TEST(RunQuestion, refusesEncodingsChosenOutsideACodingLine) {
    for (const EncodingCase& c : encodingCases) {
        SCOPED_TRACE(c.name);
        const RunQuestion::Prompt prompt = RunQuestion::prompt(c.code, c.interpreter.language, std::nullopt);
        EXPECT_TRUE(prompt.refusal.contains("declares the source encoding")) << prompt.refusal.toStdString();
    }

    // UTF-8 under its own names runs, and so do switches that name no encoding.
    for (const QString& code :
         {"#!/usr/bin/ruby -Ku\n" + rubyBody, "#!/usr/bin/ruby -w -rEnglish\n" + rubyBody,
          "#!ruby -Eutf-8\n" + rubyBody, "#!ruby --encoding=UTF-8:utf-8\n" + rubyBody})
        EXPECT_TRUE(RunQuestion::prompt(code, Language::ruby, std::nullopt).refusal.isEmpty())
            << code.toStdString();

    const AskedQuestion asked =
        ask(RunQuestion::prompt("#!/usr/bin/ruby -Ks\n" + rubyBody, Language::ruby, std::nullopt));
    EXPECT_EQ(asked.buttons, QStringList{"Cancel"});
    EXPECT_TRUE(asked.details.contains(u"Line 1 declares the source encoding \u201CWindows-31J\u201D"_s))
        << asked.details.toStdString();
}

// Each refused snippet would have run code the question showed inside a string or a comment.
class RefusedEncodings : public ::testing::TestWithParam<const char*> {};

TEST_P(RefusedEncodings, wouldHaveRunHiddenCode) {
    const char* program = GetParam();
    if (!isInstalled(program))
        GTEST_SKIP() << program << " is not installed";
    // Read as UTF-8, the same bodies run nothing hidden.
    EXPECT_FALSE(qstrcmp(program, "ruby") == 0 ? wouldRunMarker(ruby, "#!/usr/bin/ruby -Ku\n" + rubyBody)
                                               : wouldRunMarker(python, "# coding: utf-8\n" + pythonBody));
    for (const EncodingCase& c : encodingCases) {
        SCOPED_TRACE(c.name);
        if (c.runsMarker && qstrcmp(c.interpreter.program, program) == 0)
            EXPECT_TRUE(wouldRunMarker(c.interpreter, c.code)) << "the snippet is harmless after all";
    }
}

INSTANTIATE_TEST_SUITE_P(RunQuestion, RefusedEncodings, ::testing::Values("ruby", "python3"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             return std::string(info.param);
                         });

// The question builds its code view in one edit once it is shown: the document is laid out once,
// not once per mark, however long the line and however many marks it holds.
TEST(RunQuestionDialog, showsTheCodeWithOneLayout) {
    const struct {
        const char* name;
        QString code;
        bool marks;
    } cases[] = {
        {"tabs on one line", QString(2000, u'\t'), true},
        {"marks between letters", u"a\u200B"_s.repeated(2000), true},
        {"marks on many lines", u"x\u180B = 1\r\n"_s.repeated(500), true},
        {"plain code", "print(1)\nprint(2)\n", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RunQuestionDialog::CodeView view;
        view.resize(640, 260);
        auto* document = new QTextDocument(&view);
        auto* layout = new CountingLayout(document);
        document->setDocumentLayout(layout);
        view.setDocument(document);
        layout->changes = 0;
        EXPECT_EQ(view.setCode(c.code), c.marks);
        EXPECT_EQ(layout->changes, 0) << "nothing is laid out before the view is shown at its width";
        view.show();
        EXPECT_EQ(layout->changes, 1);
        EXPECT_FALSE(document->isUndoAvailable());

        // The marks stand exactly where the marker pieces are shown.
        const QString text = view.toPlainText();
        QString marked;
        QString unmarked;
        qsizetype at = 0;
        for (const auto& [start, end] : view.marks()) {
            unmarked += text.mid(at, start - at);
            marked += text.mid(start, end - start);
            at = end;
        }
        unmarked += text.mid(at);
        QString markerPieces;
        QString otherPieces;
        for (const RunQuestion::ShownPiece& piece : RunQuestion::shownPieces(c.code))
            (piece.marker ? markerPieces : otherPieces) += piece.shown;
        EXPECT_EQ(text, RunQuestion::shownText(c.code));
        EXPECT_EQ(marked, markerPieces);
        EXPECT_EQ(unmarked, otherPieces);
    }
}

// A mark does not look like the same text typed into the code: it is painted on a tinted box.
TEST(RunQuestionDialog, aMarkLooksUnlikeTheSameTextInTheCode) {
    const auto picture = [](const QString& code) {
        RunQuestionDialog::CodeView view;
        view.resize(640, 260);
        view.setCode(code);
        view.show();
        return view.viewport()->grab().toImage();
    };
    const QString typed = u"x = 1 # \u27E8ZWSP\u27E9"_s;
    const QString hidden = u"x = 1 # \u200B"_s;
    ASSERT_EQ(RunQuestion::shownText(typed), RunQuestion::shownText(hidden));
    EXPECT_NE(picture(typed), picture(hidden));
    EXPECT_EQ(picture(typed), picture(typed)) << "the same code is painted the same";
}

// Breaking at words looks for each shown line's word end: a line that is one long word (a
// hundred thousand letters, minified code) breaks anywhere instead, so it is not read again per
// shown line; code with words of ordinary length breaks at words.
TEST(RunQuestionDialog, aLongWordBreaksAnywhere) {
    const struct {
        QString code;
        QTextOption::WrapMode wrap;
    } cases[] = {
        {"print('hello world')\n", QTextOption::WrapAtWordBoundaryOrAnywhere},
        {QString(RunQuestionDialog::CodeView::longWord, u'a'), QTextOption::WrapAtWordBoundaryOrAnywhere},
        {"x = 1\n" + QString(98000, u'a'), QTextOption::WrapAnywhere},
        {QStringLiteral("a.b(c);").repeated(2000), QTextOption::WrapAnywhere},
    };
    for (const auto& c : cases) {
        RunQuestionDialog::CodeView view;
        view.setCode(c.code);
        EXPECT_EQ(view.wordWrapMode(), c.wrap) << c.code.left(40).toStdString();
    }
}
