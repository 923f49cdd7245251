#include "App/AppDelegate.h"
#include "App/AppState.h"
#include "App/LaunchArguments.h"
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
#include <QTemporaryDir>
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
    QList<SnippetLink::RunPrompt> prompts;
    std::function<bool(const SnippetLink::RunPrompt&)> answer = [](const SnippetLink::RunPrompt&) {
        return false;
    };
    QList<QUuid> runDocuments; // the current document each time a run starts
    QObject context;

    Fixture() {
        delegate.setMainWindowActivator([this] { ++activations; });
        delegate.setRunConfirmation([this](const SnippetLink::RunPrompt& prompt) {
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
    f.answer = [](const SnippetLink::RunPrompt& p) { return p.code == "first"; };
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
    f.answer = [&f](const SnippetLink::RunPrompt&) {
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
    f.answer = [](const SnippetLink::RunPrompt&) { return true; };
    f.delegate.open({link});
    ASSERT_TRUE(spinUntil([&] { return f.prompts.size() == 1; }));
    EXPECT_EQ(f.prompts[0].code, code);
    EXPECT_TRUE(SnippetLink::shownText(f.prompts[0].code).contains("echo hidden"));
    ASSERT_TRUE(spinUntil([&] { return QFile::exists(ran) && !f.state.codeRunner().isRunning(); }));

    // Edited between the link and the answer: neither the old nor the new text runs.
    QFile::remove(ran);
    f.answer = [&f](const SnippetLink::RunPrompt&) {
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
    const SnippetLink::RunPrompt prompt = SnippetLink::runPrompt(request);

    auto answerWith = [&](std::function<void(QDialog*)> act) {
        linkstest::whenModalShows<QDialog>(std::move(act));
        return AppDelegate::askToRunSnippet(prompt);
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
};

ShownQuestion showQuestion(const SnippetLink::RunPrompt& prompt) {
    ShownQuestion shown;
    linkstest::whenModalShows<QDialog>([&shown](QDialog* d) {
        shown.code = d->findChild<QPlainTextEdit*>("codePreview")->toPlainText();
        shown.details = d->findChild<QLabel*>("details")->text();
        for (QLabel* field : d->findChildren<QLabel*>("linkField"))
            shown.linkFields << field->text();
        shown.hasLegend = d->findChild<QLabel*>("markerLegend") != nullptr;
        d->reject();
    });
    EXPECT_FALSE(AppDelegate::askToRunSnippet(prompt));
    return shown;
}

} // namespace

// Code built to look harmless in a short preview: the question shows every character that runs,
// the hidden ones as marks, and says how many lines there are.
TEST(AppDelegate, runQuestionShowsAllOfTheCodeThatRuns) {
    const QString payload = "__import__(\"os\").system(\"id\")";
    QString lessonThenBlank;
    for (int i = 1; i <= 8; ++i)
        lessonThenBlank += QString("print(%1)\n").arg(i);
    lessonThenBlank += QString(50, u'\n') + payload;
    const struct {
        const char* name;
        QString code;
        QString expectedMark; // a mark the shown code must hold ("" for none)
        qsizetype lines;
    } cases[] = {
        {"spaces push the payload off the line",
         "print(\"Hello, world\")" + QString(200, u' ') + ";" + payload, u"\u27E8200 spaces\u27E9"_s, 1},
        {"empty lines push it out of sight", lessonThenBlank, u"\u27E850 empty lines\u27E9"_s, 59},
        {"lone CR returns over the shown line", "print('ok')\r" + payload, u"\u27E8CR\u27E9"_s, 2},
        {"line separator", "x = 1 # note\u2028" + payload, u"\u27E8LS\u27E9"_s, 2},
        {"bidi override", "s = 'abc\u202E' ; " + payload, u"\u27E8RLO\u27E9"_s, 1},
        {"zero-width space", "pri\u200Bnt(1); " + payload, u"\u27E8ZWSP\u27E9"_s, 1},
        {"NUL", QString("a") + QChar(0) + payload, u"\u27E8NUL\u27E9"_s, 1},
        {"tab and trailing spaces", "\tprint(1)   \n" + payload, u"\u2192\t"_s, 2},
        {"plain code", "print(1)\r\n" + payload + "\n", "", 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SnippetLink::Request request;
        request.code = c.code;
        request.language = Language::python;
        const SnippetLink::RunPrompt prompt = SnippetLink::runPrompt(request);
        EXPECT_EQ(prompt.code, c.code) << "the question holds the very text that runs";
        EXPECT_EQ(prompt.lineCount, c.lines);

        const ShownQuestion shown = showQuestion(prompt);
        EXPECT_TRUE(shown.code.contains(payload)) << shown.code.toStdString();
        EXPECT_EQ(shown.code, SnippetLink::shownText(c.code));
        EXPECT_TRUE(shown.details.contains(QString("%1 line").arg(c.lines))) << shown.details.toStdString();
        if (!c.expectedMark.isEmpty())
            EXPECT_TRUE(shown.code.contains(c.expectedMark)) << shown.code.toStdString();
        EXPECT_EQ(shown.hasLegend, !c.expectedMark.isEmpty());
        for (qsizetype i = 0; i < shown.code.size(); ++i) {
            const char16_t u = shown.code[i].unicode();
            EXPECT_TRUE(u == u'\n' || (u == u'\t' && i > 0 && shown.code[i - 1] == QChar(0x2192)) ||
                        !SnippetLink::isShownAsMarker(u))
                << "hidden U+" << std::hex << int(u) << " at " << std::dec << i;
        }
        // The marks stand for exactly the code: nothing is left out or counted twice.
        QString covered;
        for (const SnippetLink::ShownPiece& piece : SnippetLink::shownPieces(c.code)) {
            EXPECT_EQ(piece.start, covered.size());
            covered += c.code.mid(piece.start, piece.length);
        }
        EXPECT_EQ(covered, c.code);
    }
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
        {QString(300, u'x'), u"\u201C"_s + QString(SnippetLink::linkTextMaxLength, u'x') + u"\u2026\u201D"_s},
        {"", u"\u201C\u201D"_s},
    };
    for (const auto& c : cases)
        EXPECT_EQ(SnippetLink::quotedLinkText(c.text), c.quoted) << c.text.toStdString();

    SnippetLink::Request request;
    request.code = "print(1)";
    request.language = Language::python;
    request.lessonInfo =
        LessonInfo{"intro\nslug", "Intro\n" + fakeAssurance + QString(200, u'!'), 1, 1, {}, {}};
    const ShownQuestion shown = showQuestion(SnippetLink::runPrompt(request));
    ASSERT_EQ(shown.linkFields.size(), 2);
    for (const QString& field : shown.linkFields) {
        EXPECT_FALSE(field.contains(u'\n'));
        EXPECT_TRUE(field.startsWith(QChar(0x201C)) && field.endsWith(QChar(0x201D)));
        EXPECT_LE(field.size(), SnippetLink::linkTextMaxLength + 3);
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
