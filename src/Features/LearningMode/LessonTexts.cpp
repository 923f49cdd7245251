/*
 * Builds the lesson panel's fixed texts in English and Korean, and the small helpers that fill in
 * its console hint, line-range caption and export line. isKorean turns an optional language code
 * into a flag, and callers pass that flag to each other function. panelTexts builds each
 * language's texts once, on first use, and hands them out by reference. The run-shortcut tip is
 * built from the platform's native key text.
 */
#include "LessonTexts.h"

#include <QKeySequence>

namespace LessonTexts {

namespace {

// Qt::CTRL stands for Command on macOS, so the tip names the key the user presses on their own
// system.
QString runShortcut() {
    return QKeySequence(Qt::CTRL | Qt::Key_R).toString(QKeySequence::NativeText);
}

// The braces fill PanelTexts field by field in declaration order, so a field added to the struct
// must go in at the same place here and in korean().
PanelTexts english() {
    return {
        "Learning Mode",
        "Open lesson",
        "API KEYS NEEDED",
        "This snippet doesn't require any API keys.",
        "Recheck",
        "and %1 more",
        "Copy export",
        "Copied!",
        "Get a key: ",
        "your vendor console",
        "DIAGNOSIS",
        "FROM TEXTBOOK",
        "Lines outside this range were auto-added so the snippet runs end-to-end (imports, sample inputs, "
        "auto-print).",
        "TIPS",
        {"• Edit any line. " + runShortcut() + " runs the whole file.",
         "• Output appears in the bottom Output panel.",
         "• Replace sample inputs near the top to test other cases."},
    };
}

// Keep this in step with english(): the same order, and moreKeys keeps its %1 for the count.
PanelTexts korean() {
    return {
        "학습 모드",
        "레슨 열기",
        "필요한 API 키",
        "이 스니펫은 API 키가 필요하지 않습니다.",
        "다시 확인",
        "외 %1개 더",
        "export 복사",
        "복사됨!",
        "키 받기: ",
        "벤더 콘솔",
        "문제 진단",
        "교재 발췌 구간",
        "이 범위 밖의 줄은 스니펫이 end-to-end 로 실행되도록 자동 추가됨 (imports · 샘플 입력 · auto-print).",
        "팁",
        {"• 아무 줄이나 수정하세요. " + runShortcut() + " 로 전체 파일 실행.",
         "• 결과는 아래쪽 Output 패널에 표시됩니다.",
         "• 상단의 샘플 입력값을 바꿔서 다른 케이스도 시험해 보세요."},
    };
}

} // namespace

// No code, or an empty one, gives English; "ko-KR" and "KO" both give Korean.
bool isKorean(const std::optional<QString>& lang) {
    // Case is mapped character by character, so the first two decide; a code from a link can
    // be as long as the link, and each section asks.
    return lang && lang->left(2).toLower().startsWith(u"ko");
}

// Function-local statics are built once, on first call and without races, so the reference stays
// valid for the whole run. The qualified name is needed because the parameter `korean` hides the
// function.
const PanelTexts& panelTexts(bool korean) {
    static const PanelTexts en = english();
    static const PanelTexts ko = LessonTexts::korean();
    return korean ? ko : en;
}

// Matching is exact and case-sensitive; any other name, an empty one included, gets the language's
// generic console text.
QString consoleName(const QString& key, bool korean) {
    if (key == "ANTHROPIC_API_KEY")
        return "console.anthropic.com";
    if (key == "OPENAI_API_KEY")
        return "platform.openai.com";
    return panelTexts(korean).otherVendorConsole;
}

QString regionText(int regionStart, int regionEnd, bool korean) {
    const QString range = QString::number(regionStart) + QChar(0x2013) + QString::number(regionEnd);
    return korean ? range + " 행" : "Lines " + range;
}

// The key is inserted without quoting, so the result is a valid shell assignment only for names
// that pass isValidEnvironmentName.
QString exportLine(const QString& key) {
    return "export " + key + "=...";
}

// Only ASCII is accepted: "_KEY1" passes, "1KEY" fails because a digit is allowed only after index
// 0, and "KEY-1" and empty names fail.
bool isValidEnvironmentName(const QString& name) {
    if (name.isEmpty())
        return false;
    for (qsizetype i = 0; i < name.size(); ++i) {
        const char16_t c = name[i].unicode();
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

} // namespace LessonTexts
