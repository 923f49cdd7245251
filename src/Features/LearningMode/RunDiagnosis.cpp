/*
 * Reads the standard error of a failed run and returns at most one diagnosis. Fixed rules are
 * tried in order: a missing module, then authentication, rate limit, network, timeout and JSON
 * errors. The first rule that matches wins, so text that shows both a 401 and a timeout is
 * reported as an auth failure. Each rule gives a title and explanation in the chosen language.
 * diagnoseRun lets diagnose run only once the run has ended with a non-zero status.
 */
#include "RunDiagnosis.h"

#include <QRegularExpression>
#include <QStringList>

namespace RunDiagnosis {

namespace {

// Each needle is a case-sensitive substring search; an empty list gives false.
bool containsAny(const QString& text, const QStringList& needles) {
    for (const QString& needle : needles)
        if (text.contains(needle))
            return true;
    return false;
}

// No rule gets a hint from here; only the missing-module branch adds one afterwards.
Diagnosis pick(bool korean, const char* enTitle, const char* koTitle, const QString& enExplanation,
               const QString& koExplanation) {
    return korean ? Diagnosis{koTitle, koExplanation, std::nullopt}
                  : Diagnosis{enTitle, enExplanation, std::nullopt};
}

// Only the first match counts. For "No module named 'numpy.linalg'" the group is "numpy.linalg",
// because word characters and dots stop at the closing quote. The Unicode option lets \w take
// non-ASCII letters.
std::optional<QString> missingModule(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(R"(No module named ['"]?([\w.]+)['"]?)"),
                                            QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch())
        return std::nullopt;
    // The name's characters exclude quotes, so the group is already the bare name.
    return match.captured(1);
}

} // namespace

std::optional<Diagnosis> diagnose(const QString& text, bool korean) {
    if (text.isEmpty())
        return std::nullopt;
    // The captured name, dots included, goes into the pip hint as it is.
    if (const auto module = missingModule(text)) {
        Diagnosis d =
            pick(korean, "Missing module", "모듈 누락", "Module '" + *module + "' is not installed.",
                 "'" + *module + "' 를 찾을 수 없습니다.");
        d.hint = "pip install " + *module;
        return d;
    }
    // The leading space in " 401" and " 429" keeps a code glued to a letter or digit, such as
    // "x401", from matching.
    if (containsAny(text, {"AuthenticationError", " 401", "Unauthorized"}))
        return pick(korean, "API key auth failed", "API 키 인증 실패",
                    "Check ANTHROPIC_API_KEY / OPENAI_API_KEY value (no stray spaces or quotes).",
                    "ANTHROPIC_API_KEY / OPENAI_API_KEY 값을 확인 (앞뒤 공백·따옴표 조심).");
    if (containsAny(text, {"RateLimit", " 429"}))
        return pick(korean, "API rate limit", "API 호출 한도 초과",
                    "Retry after 10–30s or switch to a cheaper model (haiku / gpt-4o-mini).",
                    "10~30초 후 다시 시도하거나, 더 저렴한 모델 (haiku / gpt-4o-mini) 로 바꿔보세요.");
    if (containsAny(text, {"APIConnectionError", "getaddrinfo", "ENOTFOUND", "Could not resolve"}))
        return pick(korean, "Network failure", "네트워크 연결 실패",
                    "Check VPN / firewall / DNS. May need proxy on corporate networks.",
                    "VPN/방화벽/DNS 확인. 회사망이면 proxy 설정 필요할 수 있어요.");
    // Only the second test ignores case: "Timed Out" matches, but a lower-cased "timeouterror"
    // does not.
    if (text.contains("TimeoutError") || text.toLower().contains("timed out"))
        return pick(korean, "Timeout", "호출 시간 초과",
                    "Check if model/prompt is too large, or consider streaming.",
                    "모델·프롬프트가 너무 큰지 확인하거나 streaming 사용 고려.");
    if (text.contains("JSONDecodeError"))
        return pick(
            korean, "JSON parse error", "JSON 파싱 실패",
            "Response isn't JSON. Verify structured output / response_format matches the model.",
            "응답이 JSON 아닙니다. structured output / response_format 가 모델에 맞게 설정됐는지 확인.");
    return std::nullopt;
}

// A successful run gives no diagnosis even when its standard error holds text that matches a rule.
std::optional<Diagnosis> diagnoseRun(const QString& standardError, std::optional<int> exitCode, bool korean) {
    // Checked first: while a program runs there is no status, and the text need not be searched.
    if (!exitCode || *exitCode == 0)
        return std::nullopt;
    return diagnose(standardError, korean);
}

} // namespace RunDiagnosis
