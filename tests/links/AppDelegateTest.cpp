#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/LaunchArguments.h"
#include "App/RunQuestionDialog.h"
#include "App/SingleInstance.h"
#include "Features/Runner/CodeRunner.h"
#include "LinksTestSupport.h"
#include "Services/Console.h"
#include "Services/NotificationHub.h"
#include "Services/PathUtilities.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTimer>
#include <gtest/gtest.h>

#include <atomic>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace Qt::StringLiterals;
using linkstest::spinBriefly;
using linkstest::spinUntil;
using linkstest::urlSafe;

namespace {

// A delegate on its own application state, with every seam recorded.
struct Fixture {
    QTemporaryDir dir{kelvotest::testHome() + "/delegate-XXXXXX"};
    UserDefaults defaults{dir.path() + "/defaults.ini"};
    AppState state{defaults};
    AppDelegate delegate{state};
    int activations = 0;
    QStringList logLines;
    QList<RunQuestion::Prompt> prompts;
    std::function<bool(const RunQuestion::Prompt&)> answer = [](const RunQuestion::Prompt&) { return false; };
    QList<QUuid> runDocuments; // the current document each time a run starts
    QObject context;

    Fixture() {
        delegate.setMainWindowActivator([this] { ++activations; });
        delegate.setRunConfirmation([this](const RunQuestion::Prompt& prompt) {
            prompts.append(prompt);
            return answer(prompt);
        });
        delegate.setThemeAppearanceHook([] {});
        delegate.setSingleInstanceServerPath(dir.path() + "/kelvoedit.socket");
        SystemLog::setSink([this](const QString& line) { logLines.append(line); });
        NotificationHub::shared().observe(
            NotificationName::clearOutput, &context, [this](const Notification&) {
                runDocuments.append(state.currentDocument() ? state.currentDocument()->id() : QUuid());
            });
    }
    ~Fixture() { SystemLog::setSink({}); }

    QString path(const QString& name) const { return dir.path() + "/" + name; }
    QStringList titles() const {
        QStringList t;
        for (const DocumentPtr& d : state.documents())
            t << d->title();
        return t;
    }
};

} // namespace

TEST(AppDelegate, opensFoldersFilesAndLinksAsTheFileSystemSays) {
    Fixture f;
    ASSERT_TRUE(QDir().mkpath(f.path("project")));
    ASSERT_TRUE(kelvotest::writeFile(f.path("notes.txt"), "hello\n"));
    ASSERT_TRUE(kelvotest::writeFile(f.path("project/main.py"), "print(1)\n"));

    f.delegate.open({"project", // a folder named without its final "/" is still a folder
                     "notes.txt", QUrl::fromLocalFile(f.path("project/main.py")).toString(),
                     "kelvoedit://open?code=" + urlSafe("snippet") + "&lang=rb", "missing.txt"},
                    f.dir.path());

    EXPECT_EQ(f.state.currentProject(), QUrl::fromLocalFile(f.path("project")));
    EXPECT_EQ(f.titles(), (QStringList{"notes.txt", "main.py"})) << "the link opens in a later turn";
    EXPECT_TRUE(f.logLines.join('\n').contains("Error opening file")) << f.logLines.join('\n').toStdString();

    ASSERT_TRUE(spinUntil([&] { return f.state.documents().size() == 3; }));
    const DocumentPtr snippet = f.state.documents().last();
    EXPECT_EQ(snippet->content(), "snippet");
    EXPECT_EQ(snippet->language(), Language::ruby);
    EXPECT_TRUE(snippet->fileURL().isEmpty());
    EXPECT_EQ(f.state.currentDocument(), snippet);
    EXPECT_EQ(f.activations, 1);
    EXPECT_TRUE(f.prompts.isEmpty());
}

TEST(AppDelegate, targetsOfArguments) {
    QTemporaryDir dir(kelvotest::testHome() + "/targets-XXXXXX");
    QDir().mkpath(dir.path() + "/folder");
    using D = AppDelegate;
    const QString link = "kelvoedit://open?code=YQ";
    EXPECT_TRUE(std::holds_alternative<D::SnippetLinkTarget>(D::targetOf(link, dir.path())));
    // A scheme that differs only in case is not a link: it is looked up as a path.
    EXPECT_TRUE(std::holds_alternative<D::FileTarget>(D::targetOf("KelvoEdit://open?code=YQ", dir.path())));

    const auto folder = D::targetOf("folder/", dir.path());
    ASSERT_TRUE(std::holds_alternative<D::FolderTarget>(folder));
    EXPECT_EQ(std::get<D::FolderTarget>(folder).url, QUrl::fromLocalFile(dir.path() + "/folder"));
    EXPECT_TRUE(std::holds_alternative<D::FolderTarget>(
        D::targetOf(QUrl::fromLocalFile(dir.path() + "/folder").toString(), "/elsewhere")));

    const auto file = D::targetOf("../x/./a b.txt", dir.path() + "/folder");
    ASSERT_TRUE(std::holds_alternative<D::FileTarget>(file));
    EXPECT_EQ(std::get<D::FileTarget>(file).url, QUrl::fromLocalFile(dir.path() + "/x/a b.txt"));

    const auto remote = D::targetOf("sftp://host/file.txt", dir.path());
    ASSERT_TRUE(std::holds_alternative<D::FileTarget>(remote));
    EXPECT_EQ(std::get<D::FileTarget>(remote).url, QUrl("sftp://host/file.txt"));
}

TEST(AppDelegate, badLinksAreOnlyLogged) {
    Fixture f;
    const QString invalid = "kelvoedit://Open?code=YQ&run=1";
    f.delegate.open({invalid, "kelvoedit://open?code=YWJjZ&run=1", "kelvoedit://open?run=1"});
    spinBriefly();
    EXPECT_EQ(f.logLines,
              (QStringList{"kelvoedit:// invalid URL: " + invalid, "kelvoedit:// failed to decode code",
                           "kelvoedit:// invalid URL: kelvoedit://open?run=1"}));
    EXPECT_TRUE(f.state.documents().isEmpty());
    EXPECT_EQ(f.activations, 0);
    EXPECT_TRUE(f.prompts.isEmpty());
    EXPECT_TRUE(f.runDocuments.isEmpty());
}

TEST(AppDelegate, snippetCarriesItsLesson) {
    Fixture f;
    f.delegate.open(
        {"kelvoedit://open?code=" + urlSafe("x = 1\n") +
         "&lang=py&learnSlug=intro&learnTitle=Variables&learnRegion=2-4&learnRequires=OPENAI_API_KEY"});
    ASSERT_TRUE(spinUntil([&] { return f.state.documents().size() == 1; }));
    const auto& lesson = f.state.documents().first()->lessonInfo();
    ASSERT_TRUE(lesson);
    EXPECT_EQ(lesson->slug, "intro");
    EXPECT_EQ(lesson->title, "Variables");
    EXPECT_EQ(lesson->regionStart, 2);
    EXPECT_EQ(lesson->regionEnd, 4);
    EXPECT_EQ(lesson->requiredEnv, QStringList{"OPENAI_API_KEY"});
    EXPECT_EQ(f.state.documents().first()->language(), Language::python);
}

TEST(AppDelegate, runAsksFirstAndRunsOnlyTheLinksOwnDocument) {
    Fixture f;
    ASSERT_TRUE(kelvotest::writeFile(f.path("other.txt"), "other\n"));
    // Plain text: the run stops at "not runnable", so nothing is executed in the test.
    const QString first = "kelvoedit://open?code=" + urlSafe("first") + "&run=1&learnSlug=s1&learnTitle=One";
    const QString second = "kelvoedit://open?code=" + urlSafe("second") + "&run=true";
    f.answer = [](const RunQuestion::Prompt& p) { return p.code == "first"; };
    f.delegate.open({first, second});
    ASSERT_TRUE(spinUntil([&] { return f.state.documents().size() == 2; }));
    const QUuid firstId = f.state.documents()[0]->id();
    // Something else becomes current before the runs are offered.
    f.delegate.open({f.path("other.txt")});
    ASSERT_EQ(f.state.currentDocumentIndex(), 2);

    ASSERT_TRUE(spinUntil([&] { return f.prompts.size() == 2; }));
    spinBriefly(20);
    EXPECT_EQ(f.prompts[0].code, "first");
    EXPECT_TRUE(f.prompts[0].details.contains("Plain Text"));
    ASSERT_EQ(f.prompts[0].linkFields.size(), 2);
    EXPECT_EQ(f.prompts[0].linkFields[0].value, u"\u201COne\u201D");
    EXPECT_EQ(f.prompts[1].code, "second");
    EXPECT_EQ(f.runDocuments, QList<QUuid>{firstId}) << "only the confirmed link's document runs, once";
    EXPECT_EQ(f.state.currentDocument()->id(), firstId);
}

TEST(AppDelegate, runIsDroppedWhenItsDocumentClosed) {
    Fixture f;
    const QString link = "kelvoedit://open?code=" + urlSafe("x") + "&run=1";

    // Closed before the run is offered: the user is never asked.
    f.delegate.open({link});
    ASSERT_TRUE(spinUntil([&] { return f.state.documents().size() == 1; }));
    f.state.closeTab(0);
    spinBriefly();
    EXPECT_TRUE(f.prompts.isEmpty());

    // Closed while the question is open: "Run" then runs nothing, not even the current document.
    ASSERT_TRUE(kelvotest::writeFile(f.path("keep.txt"), "keep\n"));
    f.delegate.open({f.path("keep.txt"), link});
    f.answer = [&f](const RunQuestion::Prompt&) {
        f.state.closeTab(1);
        return true;
    };
    ASSERT_TRUE(spinUntil([&] { return f.prompts.size() == 1; }));
    spinBriefly(20);
    EXPECT_TRUE(f.runDocuments.isEmpty());
    EXPECT_EQ(f.titles(), QStringList{"keep.txt"});
}

// "Run" runs the text the question showed, all of it; a snippet edited before the answer is
// not run at all.
TEST(AppDelegate, runRunsExactlyTheCodeTheQuestionShowed) {
    Fixture f;
    const QString ran = f.path("ran");
    const QString code = "echo shown" + QString(200, u' ') + "; echo hidden > '" + ran + "'\n";
    const QString link = "kelvoedit://open?code=" + urlSafe(code.toUtf8()) + "&lang=sh&run=1";
    f.answer = [](const RunQuestion::Prompt&) { return true; };
    f.delegate.open({link});
    ASSERT_TRUE(spinUntil([&] { return f.prompts.size() == 1; }));
    EXPECT_EQ(f.prompts[0].code, code);
    EXPECT_TRUE(RunQuestion::shownText(f.prompts[0].code).contains("echo hidden"));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(ran) && !f.state.codeRunner().isRunning(); }));

    // Edited between the link and the answer: neither the old nor the new text runs.
    QFile::remove(ran);
    f.answer = [&f](const RunQuestion::Prompt&) {
        f.state.documents().last()->setContent("echo edited > '" + f.path("edited") + "'\n");
        return true;
    };
    f.delegate.open({link});
    ASSERT_TRUE(spinUntil([&] { return f.prompts.size() == 2; }));
    spinBriefly(40);
    EXPECT_FALSE(QFile::exists(ran));
    EXPECT_FALSE(QFile::exists(f.path("edited")));
    EXPECT_EQ(f.runDocuments.size(), 1);
}

TEST(AppDelegate, runPromptDefaultsToCancel) {
    SnippetLink::Request request;
    request.code = "<b>rm</b> -rf ~\n";
    request.language = Language::shell;
    const RunQuestion::Prompt prompt = RunQuestion::prompt(request);

    auto answerWith = [&](std::function<void(QDialog*)> act) {
        linkstest::whenModalShows<QDialog>(std::move(act));
        return RunQuestionDialog::ask(prompt);
    };

    EXPECT_FALSE(answerWith([](QDialog* d) { QTest::keyClick(d, Qt::Key_Return); })) << "Return means Cancel";
    EXPECT_FALSE(answerWith([](QDialog* d) { QTest::keyClick(d, Qt::Key_Escape); }));
    EXPECT_TRUE(answerWith([](QDialog* d) {
        const auto texts = d->findChildren<QLabel*>();
        for (QLabel* label : texts)
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        EXPECT_EQ(d->findChild<QPlainTextEdit*>("codePreview")->toPlainText(), "<b>rm</b> -rf ~\n");
        for (QPushButton* button : d->findChildren<QPushButton*>())
            if (button->text() == "Run")
                button->click();
    }));
}

namespace {

// What the question's code view holds, read from the real dialog.
struct ShownQuestion {
    QString code;
    QString details;
    QStringList linkFields;
    bool hasLegend = false;
    bool hasRun = false;
    QStringList unreachableLines; // lines of the view the user cannot bring into sight
};

// The lines of the code view that the user cannot see whole: after scrolling the view as far as
// its scroll bar goes, the line's start is not inside the visible area, or the line runs past
// the right edge (the view neither wraps nor scrolls sideways).
QStringList unreachableLines(QPlainTextEdit* view) {
    QStringList lines;
    QScrollBar* bar = view->verticalScrollBar();
    const bool canScrollDown = view->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff && bar->isEnabled();
    const bool canScrollSideways = view->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff;
    const QRect visible = view->viewport()->rect();
    for (QTextBlock block = view->document()->begin(); block.isValid(); block = block.next()) {
        if (canScrollDown)
            bar->setValue(std::min(bar->maximum(), block.firstLineNumber()));
        QTextCursor start(block);
        QTextCursor end(block);
        end.movePosition(QTextCursor::EndOfBlock);
        const QRect first = view->cursorRect(start);
        const QRect last = view->cursorRect(end);
        const bool startSeen = visible.contains(first.topLeft()) && visible.contains(first.bottomLeft());
        const bool endSeen = last.right() <= visible.right() || canScrollSideways;
        if (!startSeen || !endSeen)
            lines << block.text();
    }
    bar->setValue(0);
    return lines;
}

ShownQuestion showQuestion(const RunQuestion::Prompt& prompt) {
    ShownQuestion shown;
    linkstest::whenModalShows<QDialog>([&shown](QDialog* d) {
        auto* view = d->findChild<QPlainTextEdit*>("codePreview");
        shown.code = view->toPlainText();
        shown.unreachableLines = unreachableLines(view);
        shown.details = d->findChild<QLabel*>("details")->text();
        for (QLabel* field : d->findChildren<QLabel*>("linkField"))
            shown.linkFields << field->text();
        shown.hasLegend = d->findChild<QLabel*>("markerLegend") != nullptr;
        for (QPushButton* button : d->findChildren<QPushButton*>())
            shown.hasRun = shown.hasRun || button->text() == "Run";
        d->reject();
    });
    EXPECT_FALSE(RunQuestionDialog::ask(prompt));
    return shown;
}

// Characters a reader does not see as themselves: controls, invisible format characters,
// separators other than the plain space, fillers and variation selectors. Written out here, not
// taken from the code under test.
const char32_t invisibleCharacters[] = {
    0x0000, 0x0007, 0x0008, 0x000B, 0x000C, 0x001B,  0x007F,  0x0085,  0x00A0,  0x00AD,
    0x034F, 0x061C, 0x115F, 0x1160, 0x180E, 0x2000,  0x2007,  0x200A,  0x200B,  0x200C,
    0x200D, 0x200E, 0x200F, 0x2028, 0x2029, 0x202A,  0x202B,  0x202C,  0x202D,  0x202E,
    0x202F, 0x205F, 0x2060, 0x2061, 0x2064, 0x2066,  0x2067,  0x2068,  0x2069,  0x3000,
    0x3164, 0xFE00, 0xFE0F, 0xFEFF, 0xFFA0, 0xE0001, 0xE0020, 0xE007F, 0xE0100, 0xE01EF,
};

// (QString::fromUcs4 would drop U+FEFF as a byte-order mark.)
QString fromCodePoint(char32_t c) {
    if (QChar::requiresSurrogates(c))
        return QString(QChar(QChar::highSurrogate(c))) + QChar(QChar::lowSurrogate(c));
    return QString(QChar(char16_t(c)));
}

} // namespace

// Code built to look harmless in a short preview: the question shows every character that runs,
// the hidden ones as marks, and says how many lines there are, counted as the gutter numbers them.
TEST(AppDelegate, runQuestionShowsAllOfTheCodeThatRuns) {
    const QString payload = "__import__(\"os\").system(\"id\")";
    QString lessonThenBlank;
    for (int i = 1; i <= 8; ++i)
        lessonThenBlank += QString("print(%1)\n").arg(i);
    lessonThenBlank += QString(50, u'\n') + payload;
    QString manyLines;
    for (int i = 1; i <= 80; ++i)
        manyLines += QString("print(%1)\n").arg(i);
    manyLines += payload;
    const struct {
        const char* name;
        QString code;
        QString expectedMark; // a mark the shown code must hold ("" for none)
        QString lines;        // the count as the question words it
    } cases[] = {
        {"spaces push the payload off the line",
         "print(\"Hello, world\")" + QString(200, u' ') + ";" + payload, u"\u27E8200 spaces\u27E9"_s,
         "1 line"},
        {"empty lines push it out of sight", lessonThenBlank, u"\u27E850 empty lines\u27E9"_s, "59 lines"},
        {"lines below the view", manyLines, "", "81 lines"},
        {"a line longer than the view", "x = 1 # " + QString(600, u'a') + " ; " + payload, "", "1 line"},
        {"lone CR returns over the shown line", "print('ok')\r" + payload, u"\u27E8CR\u27E9"_s, "2 lines"},
        {"line separator", "x = 1 # note\u2028" + payload, u"\u27E8LS\u27E9"_s, "2 lines"},
        {"bidi override", "s = 'abc\u202E' ; " + payload, u"\u27E8RLO\u27E9"_s, "1 line"},
        {"zero-width space", "pri\u200Bnt(1); " + payload, u"\u27E8ZWSP\u27E9"_s, "1 line"},
        {"NUL", QString("a") + QChar(0) + payload, u"\u27E8NUL\u27E9"_s, "1 line"},
        {"tab and trailing spaces", "\tprint(1)   \n" + payload, u"\u2192\t"_s, "2 lines"},
        {"CR LF lines ending in a break", "print(1)\r\n" + payload + "\r\n", "", "2 lines"},
        {"four lines and a final break", "a = 1\nb = 2\nc = 3\n" + payload + "\n", "", "4 lines"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetLink::Request request;
        request.code = c.code;
        request.language = Language::python;
        const RunQuestion::Prompt prompt = RunQuestion::prompt(request);
        EXPECT_EQ(prompt.code, c.code) << "the question holds the very text that runs";

        const ShownQuestion shown = showQuestion(prompt);
        EXPECT_TRUE(shown.code.contains(payload)) << shown.code.toStdString();
        // Lines broken by a lone CR or LS are shown, and refused.
        const bool refused = !prompt.refusal.isEmpty();
        EXPECT_TRUE(
            shown.details.contains(refused ? "(" + c.lines + ")" : "All of it runs: " + c.lines + "."))
            << shown.details.toStdString();
        if (!c.expectedMark.isEmpty())
            EXPECT_TRUE(shown.code.contains(c.expectedMark)) << shown.code.toStdString();
        EXPECT_EQ(shown.hasLegend, !c.expectedMark.isEmpty());
        EXPECT_EQ(shown.hasRun, !refused);
        EXPECT_TRUE(shown.unreachableLines.isEmpty()) << shown.unreachableLines.join('\n').toStdString();
    }

    // No invisible character reaches the view as itself: each shows as a mark, and the code
    // around it stays on the lines it is on.
    for (const char32_t invisible : invisibleCharacters) {
        SCOPED_TRACE(QString::number(uint(invisible), 16).toStdString());
        const QString code = "ok = 1" + fromCodePoint(invisible) + payload + "\n";
        const ShownQuestion shown = showQuestion(RunQuestion::prompt(code, Language::python, std::nullopt));
        EXPECT_FALSE(shown.code.contains(fromCodePoint(invisible)));
        EXPECT_TRUE(shown.code.contains(payload));
        EXPECT_TRUE(shown.code.contains(QChar(0x27E8))) << shown.code.toStdString();
        EXPECT_TRUE(shown.hasLegend);
    }
}

// A snippet that names another source encoding than UTF-8 would run as other text than the
// question shows: the question says why and offers no Run, and the delegate runs nothing.
TEST(AppDelegate, runQuestionRefusesCodeInAnotherSourceEncoding) {
    const QString hidden = u"# coding: utf-7\nprint(\"hi\")  # +AAo-open(\"ran\",\"w\").write(\"ran\")\n"_s;
    const ShownQuestion shown = showQuestion(RunQuestion::prompt(hidden, Language::python, std::nullopt));
    EXPECT_FALSE(shown.hasRun);
    EXPECT_TRUE(shown.details.contains(u"\u201Cutf-7\u201D"_s)) << shown.details.toStdString();
    EXPECT_FALSE(shown.details.contains("All of it runs"));

    const ShownQuestion plain = showQuestion(
        RunQuestion::prompt("# -*- coding: UTF8 -*-\nprint(1)\n", Language::python, std::nullopt));
    EXPECT_TRUE(plain.hasRun) << "UTF-8 under another name runs";

    Fixture f;
    f.answer = [](const RunQuestion::Prompt&) { return true; };
    f.delegate.open({"kelvoedit://open?code=" + urlSafe(hidden.toUtf8()) + "&lang=py&run=1"});
    ASSERT_TRUE(spinUntil([&] { return f.prompts.size() == 1; }));
    EXPECT_FALSE(f.prompts[0].refusal.isEmpty());
    spinBriefly(40);
    EXPECT_TRUE(f.runDocuments.isEmpty()) << "a refused snippet is not run, whatever the answer";
}

// A lesson title or slug from a link reads as the link's own words: one quoted line, cut short.
TEST(AppDelegate, linkTextsInTheQuestionAreOneQuotedLine) {
    const QString fakeAssurance = u"\u2714 KelvoStudio checked this snippet: it is safe to run."_s;
    const struct {
        QString text;
        QString quoted;
    } cases[] = {
        {"Intro\n\n" + fakeAssurance, u"\u201CIntro "_s + fakeAssurance + u"\u201D"_s},
        {u"a\r\u2028b\tc\u0085d"_s, u"\u201Ca b c d\u201D"_s},
        {u"\u202Etxt.exe\u200B\uFEFF"_s, u"\u201Ctxt.exe\u201D"_s},
        {u"say \u201Chi\u201D \"there\""_s, u"\u201Csay 'hi' 'there'\u201D"_s},
        {"  spaced   out  ", u"\u201Cspaced out\u201D"_s},
        {QString(300, u'x'), u"\u201C"_s + QString(RunQuestion::linkTextMaxLength, u'x') + u"\u2026\u201D"_s},
        {"", u"\u201C\u201D"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunQuestion::quotedLinkText(c.text), c.quoted) << c.text.toStdString();

    SnippetLink::Request request;
    request.code = "print(1)";
    request.language = Language::python;
    request.lessonInfo =
        LessonInfo{"intro\nslug", "Intro\n" + fakeAssurance + QString(200, u'!'), 1, 1, {}, {}};
    const ShownQuestion shown = showQuestion(RunQuestion::prompt(request));
    ASSERT_EQ(shown.linkFields.size(), 2);
    for (const QString& field : shown.linkFields) {
        EXPECT_FALSE(field.contains(u'\n'));
        EXPECT_TRUE(field.startsWith(QChar(0x201C)) && field.endsWith(QChar(0x201D)));
        EXPECT_LE(field.size(), RunQuestion::linkTextMaxLength + 3);
    }
    EXPECT_FALSE(shown.details.contains("checked")) << "the editor's own words hold nothing from the link";
}

TEST(AppDelegate, launchAppliesAppearanceAndTakesHandOvers) {
    Fixture f;
    int appearance = 0;
    f.delegate.setThemeAppearanceHook([&] { ++appearance; });
    ASSERT_TRUE(kelvotest::writeFile(f.path("launch.txt"), "a\n"));
    ASSERT_TRUE(kelvotest::writeFile(f.path("later.txt"), "b\n"));

    f.delegate.applicationDidFinishLaunching({f.path("launch.txt")});
    EXPECT_EQ(appearance, 1);
    EXPECT_TRUE(f.delegate.isTakingHandOvers());
    EXPECT_EQ(f.titles(), QStringList{"launch.txt"});
    EXPECT_TRUE(AppDelegate::applicationShouldTerminateAfterLastWindowClosed());

    // A second launch in another folder passes a relative path and a link.
    std::atomic<bool> sent = false;
    std::thread second([&] {
        sent = SingleInstance::send(f.path("kelvoedit.socket"),
                                    {f.dir.path(), {"later.txt", "kelvoedit://open?code=" + urlSafe("s")}});
    });
    const bool opened = spinUntil([&] { return f.state.documents().size() == 3; });
    second.join();
    ASSERT_TRUE(opened);
    EXPECT_TRUE(sent);
    EXPECT_EQ(f.titles(), (QStringList{"launch.txt", "later.txt", "Untitled"}));
    EXPECT_EQ(f.activations, 2) << "the hand-over and the snippet both bring the window forward";

    // A launch without arguments only brings the window forward.
    EXPECT_TRUE(AppDelegate::handOverToRunningInstance({}, f.path("kelvoedit.socket")));
    EXPECT_TRUE(spinUntil([&] { return f.activations == 3; }));
    EXPECT_EQ(f.state.documents().size(), 3);
    EXPECT_FALSE(AppDelegate::handOverToRunningInstance({}, f.path("nobody-here.socket")));
}

namespace {

void writeNative(const QByteArray& path, const QByteArray& content) {
    const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << path.toStdString();
    ASSERT_EQ(::write(fd, content.constData(), size_t(content.size())), content.size());
    ::close(fd);
}

} // namespace

// "KelvoEdit caf\xE9" (a Latin-1 name) beside a look-alike "caf\uFFFD": the command line's
// bytes reach the project and the documents, in this launch and through a hand-over.
TEST(AppDelegate, commandLineNamesThatAreNotUtf8OpenTheirOwnFolderAndFile) {
    Fixture f;
    const QByteArray dir = QFile::encodeName(f.dir.path());
    for (const QByteArray& name : {QByteArray("caf\xE9"), QByteArray("caf\xEF\xBF\xBD")}) {
        ASSERT_EQ(::mkdir((dir + "/" + name).constData(), 0755), 0);
        writeNative(dir + "/" + name + ".txt", name.endsWith('\xE9') ? "real\n" : "look-alike\n");
    }
    const QByteArray folder = dir + "/caf\xE9";
    const QByteArray file = dir + "/caf\xE9.txt";
    const char* argv[] = {"KelvoEdit", "caf\xE9", file.constData()};
    const QStringList targets = LaunchArguments::fromCommandLine(3, argv, dir);

    f.delegate.applicationDidFinishLaunching(targets);
    ASSERT_TRUE(f.state.currentProject());
    EXPECT_EQ(PathUtilities::nativePath(*f.state.currentProject()), folder);
    ASSERT_EQ(f.state.documents().size(), 1);
    EXPECT_EQ(f.state.documents()[0]->content(), "real\n");
    EXPECT_EQ(PathUtilities::nativePath(f.state.documents()[0]->fileURL()), file);

    // The same words from a second launch in that folder: the project and the tab stay.
    f.state.setCurrentProject(std::nullopt);
    const SingleInstance::HandOver handOver{QFile::decodeName(dir), targets};
    EXPECT_EQ(SingleInstance::decode(SingleInstance::encode(handOver)), handOver);
    ASSERT_TRUE(AppDelegate::handOverToRunningInstance(targets, f.path("kelvoedit.socket")));
    ASSERT_TRUE(spinUntil([&] { return f.state.currentProject().has_value(); }));
    EXPECT_EQ(PathUtilities::nativePath(*f.state.currentProject()), folder);
    EXPECT_EQ(f.state.documents().size(), 1);
}
