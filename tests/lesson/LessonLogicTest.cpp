/*
 * Checks the learning-mode helpers with fixed inputs. LessonTexts chooses English or Korean text
 * and checks variable names. EnvironmentCheck reports which required variables hold a value.
 * RunDiagnosis maps a run's standard error to a titled explanation and an optional hint, and
 * diagnoseRun also requires that the run has finished.
 */
#include "Features/LearningMode/EnvironmentCheck.h"
#include "Features/LearningMode/LessonTexts.h"
#include "Features/LearningMode/RunDiagnosis.h"

#include <gtest/gtest.h>

namespace {

TEST(LessonTexts, koreanWhenTheLanguageCodeBeginsWithKo) {
    // A language counts as Korean when it starts with "ko" in any case; the Kelvin sign U+212A
    // also passes as the K. A missing code, an empty code and "ok" do not count.
    const std::pair<std::optional<QString>, bool> cases[] = {
        {QString("ko"), true},  {QString("KO"), true},  {QString("ko-KR"), true},
        {QString("kor"), true}, {QString("en"), false}, {QString(""), false},
        {std::nullopt, false},  {QString("ok"), false}, {QString::fromUtf8("\u212Ao"), true},
    };
    for (const auto& [lang, korean] : cases)
        EXPECT_EQ(LessonTexts::isKorean(lang), korean) << lang.value_or("<none>").toStdString();
}

TEST(LessonTexts, regionConsoleAndExportTexts) {
    // The range uses an en dash, and a one-line region still prints both ends.
    EXPECT_EQ(LessonTexts::regionText(12, 30, false), QString::fromUtf8("Lines 12–30"));
    EXPECT_EQ(LessonTexts::regionText(12, 30, true), QString::fromUtf8("12–30 행"));
    EXPECT_EQ(LessonTexts::regionText(1, 1, false), QString::fromUtf8("Lines 1–1"));
    // Only the exact upper-case variable names map to a named console. Lower-case names and
    // unknown names fall back to the generic text in the chosen language.
    EXPECT_EQ(LessonTexts::consoleName("ANTHROPIC_API_KEY", true), "console.anthropic.com");
    EXPECT_EQ(LessonTexts::consoleName("OPENAI_API_KEY", false), "platform.openai.com");
    EXPECT_EQ(LessonTexts::consoleName("openai_api_key", false), "your vendor console");
    EXPECT_EQ(LessonTexts::consoleName("HF_TOKEN", true), QString::fromUtf8("벤더 콘솔"));
    EXPECT_EQ(LessonTexts::exportLine("OPENAI_API_KEY"), "export OPENAI_API_KEY=...");
    EXPECT_EQ(LessonTexts::panelTexts(false).tips[0], "• Edit any line. Ctrl+R runs the whole file.");
    EXPECT_EQ(LessonTexts::panelTexts(true).tips[0],
              QString::fromUtf8("• 아무 줄이나 수정하세요. Ctrl+R 로 전체 파일 실행."));
}

// The good and bad cases show the rule. A name must start with an ASCII letter or underscore and
// hold only ASCII letters, digits and underscores.
TEST(LessonTexts, onlyShellVariableNamesCanBeExported) {
    for (const char* good : {"OPENAI_API_KEY", "_x", "a1", "Z"})
        EXPECT_TRUE(LessonTexts::isValidEnvironmentName(good)) << good;
    // The rejected names include spaces, "=", ";", "$(" and a trailing newline, so none of them
    // can end up in the text that exportLine builds.
    for (const char* bad : {"", "1KEY", "MY-KEY", "A B", "KEY=1", "X;rm -rf ~", "$(id)", "KEY\n"})
        EXPECT_FALSE(LessonTexts::isValidEnvironmentName(bad)) << bad;
    // A non-ASCII letter is rejected as well.
    EXPECT_FALSE(LessonTexts::isValidEnvironmentName(QString::fromUtf8("키")));
}

// A value made only of a space still counts as set, while an empty value is treated like an absent
// one.
TEST(EnvironmentCheck, aVariableCountsAsSetWhenItHasAnyNonEmptyValue) {
    QProcessEnvironment env;
    env.insert("FULL", "sk-123");
    env.insert("SPACE", " ");
    env.insert("EMPTY", "");
    const QHash<QString, bool> got =
        EnvironmentCheck::check({"FULL", "SPACE", "EMPTY", "ABSENT", "FULL"}, env);
    EXPECT_EQ(got,
              (QHash<QString, bool>{{"FULL", true}, {"SPACE", true}, {"EMPTY", false}, {"ABSENT", false}}));
}

// One table row for the parameterised test. A missing title means no diagnosis is expected, and an
// empty explanation means the explanation is not compared.
struct DiagnosisCase {
    const char* name;
    QString standardError;
    std::optional<QString> title; // English; none: no diagnosis
    QString explanation;
    std::optional<QString> hint;
    // Lets gtest print only the case name instead of the QString contents.
    friend void PrintTo(const DiagnosisCase& c, std::ostream* os) { *os << c.name; }
};

class DiagnosisRules : public testing::TestWithParam<DiagnosisCase> {};

TEST_P(DiagnosisRules, firstMatchingRuleDecides) {
    const DiagnosisCase& c = GetParam();
    // Passing false asks for the English texts, which the table's titles hold.
    const std::optional<Diagnosis> got = RunDiagnosis::diagnose(c.standardError, false);
    if (!c.title) {
        EXPECT_EQ(got, std::nullopt);
        return;
    }
    ASSERT_TRUE(got.has_value());
    EXPECT_EQ(got->title, *c.title);
    if (!c.explanation.isEmpty()) {
        EXPECT_EQ(got->explanation, c.explanation);
    }
    // The hint is always compared, so a row that expects no hint fails if one appears.
    EXPECT_EQ(got->hint, c.hint);
}

// The rows fix rule precedence. A missing module wins over a 401 in the same text, and a rate
// limit wins over a timeout. Auth matching is case-sensitive, and a "401" at the very start is not
// matched. Each name becomes the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(
    RunDiagnosis, DiagnosisRules,
    testing::Values(
        DiagnosisCase{"missingModule_quoted", "ModuleNotFoundError: No module named 'requests'\n",
                      "Missing module", "Module 'requests' is not installed.", "pip install requests"},
        DiagnosisCase{"missingModule_dotted", "ImportError: No module named numpy.linalg", "Missing module",
                      "Module 'numpy.linalg' is not installed.", "pip install numpy.linalg"},
        DiagnosisCase{"missingModule_doubleQuoted",
                      "No module named \"yaml\"",
                      "Missing module",
                      {},
                      "pip install yaml"},
        DiagnosisCase{"missingModule_beforeAuth",
                      "No module named 'x'\nHTTP 401",
                      "Missing module",
                      {},
                      "pip install x"},
        DiagnosisCase{"auth_error", "anthropic.AuthenticationError: bad key", "API key auth failed",
                      "Check ANTHROPIC_API_KEY / OPENAI_API_KEY value (no stray spaces or quotes).",
                      std::nullopt},
        DiagnosisCase{"auth_401", "Error code: 401 - invalid", "API key auth failed", {}, std::nullopt},
        DiagnosisCase{"auth_unauthorized", "Unauthorized", "API key auth failed", {}, std::nullopt},
        DiagnosisCase{"auth_lowerCaseDoesNotMatch", "unauthorized", std::nullopt, {}, std::nullopt},
        DiagnosisCase{"auth_401AtStartDoesNotMatch", "401 at start", std::nullopt, {}, std::nullopt},
        DiagnosisCase{
            "rateLimit_beforeTimeout", "status 429 and then timed out", "API rate limit",
            QString::fromUtf8("Retry after 10–30s or switch to a cheaper model (haiku / gpt-4o-mini)."),
            std::nullopt},
        DiagnosisCase{"rateLimit_name", "openai.RateLimitError", "API rate limit", {}, std::nullopt},
        DiagnosisCase{"network_connection", "APIConnectionError: boom", "Network failure",
                      "Check VPN / firewall / DNS. May need proxy on corporate networks.", std::nullopt},
        DiagnosisCase{
            "network_dns", "getaddrinfo ENOTFOUND api.example", "Network failure", {}, std::nullopt},
        DiagnosisCase{"network_resolve", "curl: Could not resolve host", "Network failure", {}, std::nullopt},
        DiagnosisCase{"timeout_name", "asyncio.TimeoutError", "Timeout",
                      "Check if model/prompt is too large, or consider streaming.", std::nullopt},
        DiagnosisCase{"timeout_anyCase", "Connection Timed Out", "Timeout", {}, std::nullopt},
        DiagnosisCase{"json", "json.decoder.JSONDecodeError: Expecting value", "JSON parse error",
                      "Response isn't JSON. Verify structured output / response_format matches the model.",
                      std::nullopt},
        DiagnosisCase{"noRule", "Traceback: ZeroDivisionError", std::nullopt, {}, std::nullopt},
        DiagnosisCase{"empty", "", std::nullopt, {}, std::nullopt}),
    [](const testing::TestParamInfo<DiagnosisCase>& info) { return std::string(info.param.name); });

// Korean changes the title and explanation, but the hint stays the same command.
TEST(RunDiagnosis, koreanTextsAndTheSameHint) {
    const auto d = RunDiagnosis::diagnose("No module named 'requests'", true);
    ASSERT_TRUE(d);
    EXPECT_EQ(d->title, QString::fromUtf8("모듈 누락"));
    EXPECT_EQ(d->explanation, QString::fromUtf8("'requests' 를 찾을 수 없습니다."));
    EXPECT_EQ(d->hint, "pip install requests");
    EXPECT_EQ(RunDiagnosis::diagnose("JSONDecodeError", true)->title, QString::fromUtf8("JSON 파싱 실패"));
}

// Only a finished run with a non-zero status and matching text gets a diagnosis. A status of 0, a
// run that is still going (no status), empty error text, or text that matches no rule (as with
// status 139) gives none.
TEST(RunDiagnosis, onlyARunThatEndedWithAFailingStatusIsDiagnosed) {
    const QString matching = "No module named 'requests'";
    EXPECT_TRUE(RunDiagnosis::diagnoseRun(matching, 1, false));
    EXPECT_FALSE(RunDiagnosis::diagnoseRun(matching, 0, false));
    EXPECT_FALSE(RunDiagnosis::diagnoseRun(matching, std::nullopt, false)); // still running
    EXPECT_FALSE(RunDiagnosis::diagnoseRun("", 1, false));
    EXPECT_FALSE(RunDiagnosis::diagnoseRun("segfault", 139, false));
}

} // namespace
