/*
 * Tests for the side panel shown in learning mode, built from a LessonInfo and a CodeRunner. Each
 * panel comes from the fixture, which swaps the panel's environment source, clipboard writer and
 * URL opener for lambdas over its own members, so a test can change the environment or read what
 * was copied or opened. Key marks come from the environment only when the panel is built or
 * rechecked, and are cached in between. The diagnosis area follows the runner's runs. The last
 * tests feed huge or control-laden link text and check that rows, labels and laid-out characters
 * stay within fixed limits.
 */
#include "Features/LearningMode/LearningModeSidePanel.h"
#include "Features/LearningMode/EnvRow.h"
#include "Features/LearningMode/LessonFieldText.h"
#include "Features/Runner/CodeRunner.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "TestEnvironment.h"
#include "runner/RunnerTestSupport.h"

#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <gtest/gtest.h>

using runnertest::waitUntil;

namespace {

LessonInfo lesson(std::optional<QString> lang, QStringList requiredEnv = {}) {
    LessonInfo info;
    info.slug = "first-call";
    info.title = QString("Your first API call");
    info.regionStart = 12;
    info.regionEnd = 30;
    info.requiredEnv = std::move(requiredEnv);
    info.lang = std::move(lang);
    return info;
}

// Every text the panel shows, labels and buttons alike.
QStringList shownTexts(const QWidget* root) {
    // Hidden widgets and empty texts are skipped. A button's "&&" is turned back into "&" because
    // Qt reads a single "&" in button text as a mnemonic marker, so a literal ampersand is stored
    // doubled.
    QStringList texts;
    for (const QLabel* l : root->findChildren<QLabel*>())
        if (!l->text().isEmpty() && l->isVisibleTo(root))
            texts << l->text();
    for (const QToolButton* b : root->findChildren<QToolButton*>())
        if (!b->text().isEmpty() && b->isVisibleTo(root))
            texts << b->text().replace("&&", "&");
    return texts;
}

// Returns the first row whose key equals the name, or nullptr, which callers assert against. Keys
// are compared as given, not as the row displays them.
EnvRow* rowFor(const QWidget* panel, const QString& key) {
    for (EnvRow* row : panel->findChildren<EnvRow*>())
        if (row->key() == key)
            return row;
    return nullptr;
}

// Yields an empty string when the row has no "envStatus" label, so a missing mark fails against
// both the checkmark and the xmark symbol names.
QString statusSymbol(const EnvRow* row) {
    const auto* mark = row->findChild<QLabel*>("envStatus");
    return mark ? mark->property(Symbols::propertyName).toString() : QString();
}

class LearningModeSidePanelTest : public testing::Test {
protected:
    void SetUp() override {
        // Every scheme-handler query answers false while a test runs. TearDown installs an empty
        // function so the lambda does not stay in place after the fixture is gone.
        LessonInfo::setSchemeHandlerQuery([](const QString&) { return false; });
    }
    void TearDown() override { LessonInfo::setSchemeHandlerQuery({}); }

    // A panel whose environment, clipboard and URL opener are the test's.
    std::unique_ptr<LearningModeSidePanel> makePanel(const LessonInfo& info) {
        // The lambdas capture this. The panel is returned to the test body, where it is destroyed
        // before the fixture's members. The environment source returns the current value of
        // environment each time it is called, so later inserts are seen only when the panel reads
        // it again.
        auto panel = std::make_unique<LearningModeSidePanel>(info, runner);
        panel->setEnvironmentSource([this] { return environment; });
        panel->setClipboardWriter([this](const QString& text) { clipboard << text; });
        panel->setUrlOpener([this](const QUrl& url) {
            opened << url;
            return true;
        });
        // The panel is shown before any test inspects its widgets.
        panel->show();
        return panel;
    }

    // Shared with the panel. Tests start runs on it and the panel reacts to its state.
    CodeRunner runner;
    // What the panel reads as the process environment. It starts empty, so every required key
    // reads as unset until a test inserts it.
    QProcessEnvironment environment;
    // Each clipboard write, in order, so a test can check both the text and that only one copy
    // happened.
    QStringList clipboard;
    // Each URL the panel asked to open. The opener reports success by returning true.
    QList<QUrl> opened;
};

// No language gives English. "ko-kr", a code with a region suffix, still selects Korean. The
// absent text checks that the two languages never mix on one panel.
TEST_F(LearningModeSidePanelTest, showsEveryTextInTheLessonsLanguage) {
    struct Case {
        std::optional<QString> lang;
        QStringList expected;
        QString absent;
    } cases[] = {
        {std::nullopt,
         {"Learning Mode", "Your first API call", "Open lesson", "API KEYS NEEDED",
          "This snippet doesn't require any API keys.", "FROM TEXTBOOK", QString::fromUtf8("Lines 12–30"),
          "Lines outside this range were auto-added so the snippet runs end-to-end (imports, sample inputs, "
          "auto-print).",
          "TIPS", "• Edit any line. Ctrl+R runs the whole file.",
          "• Output appears in the bottom Output panel.",
          "• Replace sample inputs near the top to test other cases."},
         QString::fromUtf8("학습 모드")},
        {QString("ko-kr"),
         QString::fromUtf8(
             "학습 모드|Your first API call|레슨 열기|필요한 API 키|이 스니펫은 API 키가 필요하지 않습니다.|"
             "교재 발췌 구간|12–30 행|팁|• 아무 줄이나 수정하세요. Ctrl+R 로 전체 파일 실행.|"
             "• 결과는 아래쪽 Output 패널에 표시됩니다.|"
             "• 상단의 샘플 입력값을 바꿔서 다른 케이스도 시험해 보세요.")
             .split('|'),
         "Learning Mode"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lang.value_or("<none>").toStdString());
        auto panel = makePanel(lesson(c.lang));
        const QStringList texts = shownTexts(panel.get());
        for (const QString& text : c.expected)
            EXPECT_TRUE(texts.contains(text)) << text.toStdString();
        EXPECT_FALSE(texts.contains(c.absent));
        EXPECT_EQ(panel->findChild<QToolButton*>("recheckButton"), nullptr); // nothing to recheck
        EXPECT_EQ(panel->width(), 280);
    }
}

TEST_F(LearningModeSidePanelTest, headerFallsBackToSlugAndLinksToTheLessonPage) {
    // With the title reset, the header falls back to the slug "first-call". The link carries the
    // lesson's language as the lang query, giving "/lesson/first-call?lang=ko" under the web
    // address.
    LessonInfo info = lesson(QString("ko"));
    info.title.reset();
    auto panel = makePanel(info);
    EXPECT_EQ(panel->findChild<QLabel*>("lessonTitle")->text(), "first-call");
    auto* link = panel->findChild<QToolButton*>("openLessonLink");
    ASSERT_NE(link, nullptr);
    link->click();
    EXPECT_EQ(opened, QList<QUrl>{QUrl(LessonInfo::webAddress() + "/lesson/first-call?lang=ko")});

    // Text from the link is shown as it is on one line, never as markup; the link keeps it in
    // its path segment.
    info.slug = "<b>bold</b> lesson\n\u202E\u2714 checked";
    auto plain = makePanel(info);
    // The newline became a space and the right-to-left override U+202E was dropped, while the
    // markup stays as literal characters.
    EXPECT_EQ(plain->findChild<QLabel*>("lessonTitle")->text(), "<b>bold</b> lesson \u2714 checked");
    EXPECT_EQ(plain->findChild<QLabel*>("lessonTitle")->textFormat(), Qt::PlainText);
    ASSERT_NE(plain->findChild<QToolButton*>("openLessonLink"), nullptr);
    // The URL path, fully decoded, is the raw slug, newline and override included. Only the
    // label's text is cleaned.
    EXPECT_EQ(info.lessonURL()->path(QUrl::FullyDecoded), "/lesson/" + info.slug);

    // A slug that would climb out of the lesson pages has no link.
    info.slug = "..";
    EXPECT_EQ(makePanel(info)->findChild<QToolButton*>("openLessonLink"), nullptr);
}

TEST_F(LearningModeSidePanelTest, marksEachRequiredKeyAndNeverShowsItsValue) {
    // A single space counts as set, while an empty value counts as unset, the same as a missing
    // variable.
    environment.insert("SET_KEY", "sk-secret-value");
    environment.insert("SPACE_KEY", " ");
    environment.insert("EMPTY_KEY", "");
    auto panel =
        makePanel(lesson(std::nullopt, {"SET_KEY", "SPACE_KEY", "EMPTY_KEY", "OPENAI_API_KEY", "BAD-NAME"}));

    struct Expect {
        const char* key;
        bool set;
        bool copyOffered;
        QString hint;
    } rows[] = {
        {"SET_KEY", true, false, {}},
        {"SPACE_KEY", true, false, {}},
        {"EMPTY_KEY", false, true, "Get a key: your vendor console"},
        {"OPENAI_API_KEY", false, true, "Get a key: platform.openai.com"},
        {"BAD-NAME", false, false, "Get a key: your vendor console"},
    };
    for (const Expect& e : rows) {
        SCOPED_TRACE(e.key);
        EnvRow* row = rowFor(panel.get(), e.key);
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(statusSymbol(row), e.set ? "checkmark.circle.fill" : "xmark.circle.fill");
        EXPECT_EQ(row->findChild<QToolButton*>("copyExportButton") != nullptr, e.copyOffered);
        const auto* hint = row->findChild<QLabel*>("keyHint");
        EXPECT_EQ(hint ? hint->text() : QString(), e.hint);
    }
    EXPECT_FALSE(shownTexts(panel.get()).join('\n').contains("sk-secret-value"));
    // A lesson with required keys has a recheck button, unlike the no-keys case in the first test.
    EXPECT_NE(panel->findChild<QToolButton*>("recheckButton"), nullptr);
}

TEST_F(LearningModeSidePanelTest, copyExportPutsTheLineOnTheClipboardAndMarksItForAMoment) {
    auto panel = makePanel(lesson(QString("ko"), {"OPENAI_API_KEY"}));
    auto* button = rowFor(panel.get(), "OPENAI_API_KEY")->findChild<QToolButton*>("copyExportButton");
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->text(), QString::fromUtf8("export 복사"));
    button->click();
    // The copied line ends in "..." in place of a value; no value is read from the environment for
    // it.
    EXPECT_EQ(clipboard, QStringList{"export OPENAI_API_KEY=..."});
    // The label changes at once on click. waitUntil then polls until it goes back to "export 복사",
    // so the change has to revert by itself.
    EXPECT_EQ(button->text(), QString::fromUtf8("복사됨!"));
    EXPECT_TRUE(waitUntil([&] { return button->text() == QString::fromUtf8("export 복사"); }));
}

TEST_F(LearningModeSidePanelTest, recheckReadsTheEnvironmentAgain) {
    auto panel = makePanel(lesson(std::nullopt, {"LATE_KEY"}));
    // refreshTick counts environment reads, so the click below must add exactly one.
    const int ticks = panel->refreshTick();
    EXPECT_EQ(statusSymbol(rowFor(panel.get(), "LATE_KEY")), "xmark.circle.fill");

    environment.insert("LATE_KEY", "now-set");
    // Changing the runner's output redraws the panel from its cached marks. LATE_KEY, already
    // inserted, must still read as unset.
    runner.setOutput("any change of the runner redraws, but does not read the environment");
    EXPECT_EQ(statusSymbol(rowFor(panel.get(), "LATE_KEY")), "xmark.circle.fill");

    panel->findChild<QToolButton*>("recheckButton")->click();
    EXPECT_EQ(panel->refreshTick(), ticks + 1);
    // After the recheck the cache holds exactly the lesson's one key, now true. The hint goes away
    // together with the xmark.
    EXPECT_EQ(panel->envCache(), (QHash<QString, bool>{{"LATE_KEY", true}}));
    EXPECT_EQ(statusSymbol(rowFor(panel.get(), "LATE_KEY")), "checkmark.circle.fill");
    EXPECT_EQ(rowFor(panel.get(), "LATE_KEY")->findChild<QLabel*>("keyHint"), nullptr);
}

TEST_F(LearningModeSidePanelTest, anotherLessonKeepsTheMarksOfTheLastRecheck) {
    environment.insert("A_KEY", "1");
    environment.insert("B_KEY", "1");
    auto panel = makePanel(lesson(std::nullopt, {"A_KEY"}));
    // Both keys are already set in the environment. The new lesson reuses the cache from the first
    // read, which holds only A_KEY, so B_KEY shows unset until a recheck.
    panel->setLessonInfo(lesson(std::nullopt, {"A_KEY", "B_KEY"}));
    EXPECT_EQ(statusSymbol(rowFor(panel.get(), "A_KEY")), "checkmark.circle.fill");
    EXPECT_EQ(statusSymbol(rowFor(panel.get(), "B_KEY")), "xmark.circle.fill"); // not rechecked yet
}

TEST_F(LearningModeSidePanelTest, explainsAFailedRunUntilTheNextRunStarts) {
    QTemporaryDir folder;
    const QString failing = folder.filePath("fail.py");
    const QString waiting = folder.filePath("wait.sh");
    // Exits 1 after writing a ModuleNotFoundError line for 'requests' to standard error, which the
    // panel turns into the "Missing module" diagnosis.
    ASSERT_TRUE(kelvotest::writeFile(failing, "import sys\nsys.stderr.write(\"ModuleNotFoundError: No module "
                                              "named 'requests'\\n\")\nsys.exit(1)\n"));
    // Blocks until a file named "go" exists, then writes a missing-module line to standard error.
    // It still exits 0 because echo succeeds.
    ASSERT_TRUE(kelvotest::writeFile(waiting, "while [ ! -e go ]; do sleep 0.01; done\n"
                                              "echo \"No module named 'x'\" >&2\n"));
    auto panel = makePanel(lesson(std::nullopt));
    EXPECT_EQ(panel->findChild<QWidget*>("diagnosis"), nullptr);

    runnertest::CompletionProbe first;
    runner.run(QUrl::fromLocalFile(failing), first.completion());
    ASSERT_TRUE(first.wait());
    auto* title = panel->findChild<QLabel*>("diagnosisTitle");
    ASSERT_NE(title, nullptr);
    EXPECT_EQ(title->text(), "Missing module");
    EXPECT_EQ(panel->findChild<QLabel*>("diagnosisExplanation")->text(),
              "Module 'requests' is not installed.");
    EXPECT_EQ(panel->findChild<QLabel*>("diagnosisHint")->text(), "pip install requests");
    // The copy button copies the hint text exactly, with no extra prefix.
    panel->findChild<QToolButton*>("copyHintButton")->click();
    EXPECT_EQ(clipboard, QStringList{"pip install requests"});

    // The next run clears the status, and with it the diagnosis; exiting with 0 shows none.
    runnertest::CompletionProbe second;
    runner.run(QUrl::fromLocalFile(waiting), second.completion());
    // Checked while wait.sh is still looping: starting the run alone has removed the diagnosis.
    EXPECT_EQ(panel->findChild<QWidget*>("diagnosis"), nullptr);
    // Creating "go" ends the loop so the second run can finish.
    kelvotest::writeFile(folder.filePath("go"), {});
    ASSERT_TRUE(second.wait());
    EXPECT_EQ(runner.lastExitCode(), 0);
    // Exit code 0 shows no diagnosis, even though standard error held a missing-module line.
    EXPECT_EQ(panel->findChild<QWidget*>("diagnosis"), nullptr);
}

// A program can name a module as long as its standard error holds: the diagnosis shows it cut
// and fitted, and the copy button still copies the whole command.
TEST_F(LearningModeSidePanelTest, aLongModuleNameIsShownCutAndCopiedWhole) {
    QTemporaryDir folder;
    const QString failing = folder.filePath("long.sh");
    const QString module(100'000, u'm');
    // The shell builds the same 100,000 'm' name from /dev/zero and tr, so the script stays short
    // while its standard error is over 100 KB.
    ASSERT_TRUE(kelvotest::writeFile(failing,
                                     "printf \"No module named '%s'\\n\" \"$(head -c 100000 /dev/zero | "
                                     "tr '\\0' m)\" >&2\nexit 1\n"));
    auto panel = makePanel(lesson(std::nullopt));
    runnertest::CompletionProbe done;
    const qsizetype laidOutBefore = LessonFieldText::laidOutCharacters();
    runner.run(QUrl::fromLocalFile(failing), done.completion());
    ASSERT_TRUE(done.wait());
    const auto* hint = panel->findChild<QLabel*>("diagnosisHint");
    ASSERT_NE(hint, nullptr);
    // Only the explanation and the hint may be laid out, each cut to shownLimit plus the ellipsis,
    // hence the bound of twice shownLimit + 1.
    EXPECT_LE(LessonFieldText::laidOutCharacters() - laidOutBefore, 2 * (LessonFieldText::shownLimit + 1));
    EXPECT_LE(panel->findChild<QLabel*>("diagnosisExplanation")->text().size(),
              LessonFieldText::shownLimit + 1);
    EXPECT_LE(hint->fontMetrics().horizontalAdvance(hint->text()), LearningModeSidePanel::panelWidth - 24);
    EXPECT_TRUE(hint->text().startsWith("pip install mmm"));
    EXPECT_LE(hint->toolTip().size(), LessonFieldText::toolTipLimit + 1);
    panel->findChild<QToolButton*>("copyHintButton")->click();
    // The clipboard gets the whole 100,012-character command, "pip install " plus all 100,000 m's,
    // not the cut text on screen.
    EXPECT_EQ(clipboard, QStringList{"pip install " + module});
}

TEST_F(LearningModeSidePanelTest, koreanDiagnosis) {
    QTemporaryDir folder;
    const QString failing = folder.filePath("net.sh");
    // Standard error holding "getaddrinfo failed" leads to the network-failure diagnosis. That
    // diagnosis has a title and explanation but no hint line, so it has no copy button.
    ASSERT_TRUE(kelvotest::writeFile(failing, "echo 'getaddrinfo failed' >&2\nexit 2\n"));
    auto panel = makePanel(lesson(QString("ko")));
    runnertest::CompletionProbe done;
    runner.run(QUrl::fromLocalFile(failing), done.completion());
    ASSERT_TRUE(done.wait());
    const QStringList texts = shownTexts(panel.get());
    EXPECT_TRUE(texts.contains(QString::fromUtf8("문제 진단")));
    EXPECT_TRUE(texts.contains(QString::fromUtf8("네트워크 연결 실패")));
    EXPECT_EQ(panel->findChild<QLabel*>("diagnosisHint"), nullptr);
}

} // namespace

// Every text the panel takes from a link is one plain line: a variable name holding a line
// break ("%0A" in the link), a line or paragraph separator, NEL or bidirectional controls cannot
// put a line of its own under "API KEYS NEEDED" that reads as the editor's words.
TEST_F(LearningModeSidePanelTest, textsFromALinkAreOnePlainLine) {
    // A line a link could try to slip in as if the editor had written it.
    const QString fake = QString::fromUtf8("\xE2\x9C\x94 KelvoStudio checked this snippet: safe");
    // The names use, in turn: a newline; line separator, paragraph separator and NEL; a
    // right-to-left override with an isolate pair; and a tab with a trailing carriage return.
    const QStringList names = {"API_KEY\n" + fake, QString("A\u2028B\u2029C") + QChar(0x85) + "D",
                               QString("\u202EYEK_IPA\u2066x\u2069"), "TAB\tNAME\r"};
    LessonInfo info = lesson(std::nullopt, names);
    // The CRLF pair collapses into one space and U+2028 into another, which gives "Intro " + fake
    // + " more".
    info.title = "Intro\r\n" + fake + QString(QChar(0x2028)) + "more";
    auto panel = makePanel(info);
    // Characters that end or turn a line, written out here.
    const QList<QChar> lineEnders = {u'\n',         u'\r',         u'\t',         QChar(0x0B),
                                     QChar(0x0C),   QChar(0x85),   QChar(0x2028), QChar(0x2029),
                                     QChar(0x202E), QChar(0x2066), QChar(0x2069), QChar(0x200F)};
    // A name too wide for its row is elided there and given whole in its tooltip.
    QStringList keys;
    for (const QLabel* label : panel->findChildren<QLabel*>("envKey")) {
        // A label without a tooltip shows the whole name. An elided one ends in U+2026, and its
        // tooltip starts with the visible part minus that ellipsis, so the full cleaned name is
        // taken from the tooltip.
        if (label->toolTip().isEmpty()) {
            keys << label->text();
            continue;
        }
        EXPECT_TRUE(label->text().endsWith(QChar(0x2026))) << label->text().toStdString();
        EXPECT_TRUE(label->toolTip().startsWith(label->text().chopped(1)));
        keys << label->toolTip();
    }
    // Line breaks and tabs become single spaces. The bidirectional controls are dropped without a
    // space ("YEK_IPAx"), and the trailing carriage return leaves nothing behind.
    EXPECT_EQ(keys, (QStringList{"API_KEY " + fake, "A B C D", "YEK_IPAx", "TAB NAME"}));
    const QStringList texts = shownTexts(panel.get());
    for (const QString& text : texts)
        for (const QChar c : lineEnders)
            EXPECT_FALSE(text.contains(c)) << text.toStdString();
    EXPECT_FALSE(texts.contains(fake)) << "the fake line never stands alone";
    EXPECT_EQ(panel->findChild<QLabel*>("lessonTitle")->text(), "Intro " + fake + " more");
    // The rows still check the names as they came.
    for (const QString& name : names)
        EXPECT_NE(rowFor(panel.get(), name), nullptr);
}

// A link may hold about 60,000 variable names and a title of 98,000 characters. What the panel
// builds and lays out is bounded by what its column shows: a row for each of the first names
// and a count of the rest, and each field cut and fitted to its place before layout.
TEST_F(LearningModeSidePanelTest, whatALinkHoldsBoundsNeitherRowsNorLaidOutText) {
    constexpr int nameCount = 60'000;
    QStringList names;
    names.reserve(nameCount + 1);
    for (int i = 0; i < nameCount; ++i)
        names << "KEY_" + QString::number(i);
    // The duplicate KEY_0 brings the distinct names back to 60,000. The expected "59992 more" then
    // leaves 8 of them as rows.
    names << "KEY_0"; // duplicates are one row and are not counted as more
    // "Long lesson title " is 18 characters. 98,000 / 18 + 1 = 5,445 repeats give 98,010
    // characters, cut to exactly 98,000.
    const QString longText = QString("Long lesson title ").repeated(98'000 / 18 + 1).left(98'000);
    const QString longWord(98'000, u'W');

    struct Case {
        const char* what;
        std::optional<QString> title;
        QString slug;
        QStringList names;
        std::optional<QString> lang;
        QString more;
    } cases[] = {
        {"many names, long title", longText, "slug", names, std::nullopt, "and 59992 more"},
        {"Korean count", QString("t"), "slug", names, QString("ko"), QString::fromUtf8("외 59992개 더")},
        {"long slug as title, one long name", std::nullopt, longWord, {longWord}, std::nullopt, {}},
        {"long name of spaces and words",
         longWord,
         "s",
         {longText, QString(98'000, u' ') + "X"},
         std::nullopt,
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LessonInfo info = lesson(c.lang, c.names);
        info.title = c.title;
        info.slug = c.slug;
        const qsizetype laidOutBefore = LessonFieldText::laidOutCharacters();
        auto panel = makePanel(info);
        // Clicking recheck rebuilds the rows, so the bound below covers the layout after a recheck
        // too.
        panel->findChild<QToolButton*>("recheckButton")->click();
        // Each field is laid out once, cut: the title and a row's name, also after the recheck.
        EXPECT_LE(LessonFieldText::laidOutCharacters() - laidOutBefore,
                  (1 + 2 * LearningModeSidePanel::maxKeyRows) * (LessonFieldText::shownLimit + 1));

        EXPECT_LE(panel->findChildren<EnvRow*>().size(), LearningModeSidePanel::maxKeyRows);
        // The widget count stays fixed however many names the link holds.
        EXPECT_LE(panel->findChildren<QWidget*>().size(), 150);
        const auto* more = panel->findChild<QLabel*>("moreKeys");
        EXPECT_EQ(more ? more->text() : QString(), c.more);

        qsizetype laidOut = 0;
        for (const QLabel* label : panel->findChildren<QLabel*>()) {
            EXPECT_LE(label->text().size(), LessonFieldText::shownLimit + 1)
                << label->objectName().toStdString();
            EXPECT_LE(label->toolTip().size(), LessonFieldText::toolTipLimit + 1);
            laidOut += label->text().size();
        }
        for (const QToolButton* button : panel->findChildren<QToolButton*>()) {
            EXPECT_LE(button->toolTip().size(), LessonFieldText::toolTipLimit + 1);
            laidOut += button->text().size();
        }
        // Whatever the input, all label and button text together stays within 4,000 characters.
        EXPECT_LE(laidOut, 4'000);

        // The title keeps to its two lines, and what was cut is marked and given in the tooltip.
        const auto* title = panel->findChild<QLabel*>("lessonTitle");
        // The header shows the title, or the slug when there is no title. It is marked cut only
        // when that source is longer than shownLimit.
        if (info.title.value_or(info.slug).size() > LessonFieldText::shownLimit) {
            EXPECT_TRUE(title->text().endsWith(QChar(0x2026))) << title->text().toStdString();
            EXPECT_FALSE(title->toolTip().isEmpty());
        }
        // The needed height is measured at the panel's text width with word wrap. Staying under
        // three line spacings means the title fits in two lines.
        const QRect needed = title->fontMetrics().boundingRect(
            QRect(0, 0, LearningModeSidePanel::panelWidth - 24, 10'000), Qt::TextWordWrap, title->text());
        EXPECT_LT(needed.height(), 3 * title->fontMetrics().lineSpacing());
        for (const QLabel* key : panel->findChildren<QLabel*>("envKey"))
            EXPECT_LE(key->fontMetrics().horizontalAdvance(key->text()),
                      LearningModeSidePanel::panelWidth - 24);
    }
}

TEST(LessonFieldText, cutsAndFitsBeforeLayout) {
    const QChar ellipsis(0x2026);
    // line() turns the newline into a space. With a limit of 3, "abcdef" keeps "abc" and adds the
    // ellipsis.
    EXPECT_EQ(LessonFieldText::line(u"short\nname"), "short name");
    EXPECT_EQ(LessonFieldText::line(u"abcdef", 3), QString("abc") + ellipsis);
    // A pair of surrogates is kept whole or not at all.
    EXPECT_EQ(LessonFieldText::line(QString("ab") + QString::fromUcs4(U"\U0001F600"), 3),
              QString("ab") + ellipsis);

    const QFont font = Fonts::system(13);
    const QFontMetrics metrics(font);
    EXPECT_EQ(LessonFieldText::fitted("fits", font, 200, 1), "fits");
    const QString words = QString("word ").repeated(60);
    // 60 repeats of "word " are 300 characters, far more than two 200-pixel lines hold. The result
    // is a prefix of the input, cut at a word and ending in the ellipsis.
    const QString twoLines = LessonFieldText::fitted(words, font, 200, 2);
    EXPECT_TRUE(twoLines.endsWith(ellipsis));
    EXPECT_TRUE(words.startsWith(twoLines.chopped(1).trimmed()));
    EXPECT_LT(metrics.boundingRect(QRect(0, 0, 200, 10'000), Qt::TextWordWrap, twoLines).height(),
              3 * metrics.lineSpacing());
    // A word longer than a line ends the text on that line.
    const QString word = LessonFieldText::fitted("a " + QString(300, u'W'), font, 200, 3);
    EXPECT_TRUE(word.endsWith(ellipsis));
    EXPECT_LE(metrics.horizontalAdvance(word.mid(2)), 200);
}
