#pragma once

#include "Models/Language.h"
#include "Models/LessonInfo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <optional>
#include <utility>
#include <variant>

// Links of the form kelvoedit://open?code=<URL-safe Base64 UTF-8>&lang=py&run=1&learnSlug=...
// that lesson pages hand to the editor. Everything here is pure: raw link text in, a request out.
namespace SnippetLink {

inline constexpr QLatin1StringView scheme{"kelvoedit"};

// What a well-formed link asks for.
struct Request {
    QString code;
    Language language = Language::plainText;
    bool run = false;
    std::optional<LessonInfo> lessonInfo;

    friend bool operator==(const Request&, const Request&) = default;
};

enum class Failure {
    invalidLink,   // wrong host, no `code` item, or text that is not a URL
    decodeFailure, // `code` is not Base64 or its bytes are not UTF-8
};

using Result = std::variant<Request, Failure>;

// Whether the raw text names our scheme exactly (case-sensitively; "KelvoEdit:" is not ours).
bool isSnippetLink(QStringView rawLink);

// Reads one link. Never opens half a snippet: either every rule holds and a Request comes
// back, or a Failure does.
Result parse(QStringView rawLink);

// The system-log line for a failure.
QString logText(Failure failure, QStringView rawLink);

// A line break other than LF and CR LF (a lone CR, VT, FF, NEL, LS or PS), and the line it ends,
// counted from 1 as the editor numbers lines.
struct OddLineBreak {
    int line = 1;
    char32_t character = u'\r';

    friend bool operator==(const OddLineBreak&, const OddLineBreak&) = default;
};
QList<OddLineBreak> oddLineBreaks(QStringView code);

// Why a link's code may not run in `language`, for its question; empty when it may. Code that
// names a source encoding other than UTF-8, or that breaks a line other than with LF or CR LF,
// is read by some interpreter as other lines or other text than the editor shows.
QString runRefusal(QStringView code, Language language);

// --- The pieces, exposed for tests ---

// One query item as written: the name, and the value when the item has "=".
struct QueryItem {
    QString name;
    std::optional<QString> value;
};

// The parts of a URL the handler needs, read from the raw text so that the case of the
// scheme and host survives. Nothing when the text is not a well-formed URL.
struct Components {
    QString scheme;
    std::optional<QString> host; // none without an authority ("kelvoedit:open")
    QList<QueryItem> queryItems;
};
std::optional<Components> splitComponents(QStringView rawLink);

// URL-safe Base64 with optional padding, strictly decoded, then strict UTF-8.
std::optional<QString> decodeCode(QStringView value);
// Standard Base64 (RFC 4648 section 4) with full padding; any stray character fails.
std::optional<QByteArray> decodeBase64Strict(QStringView text);

// "1", or "true" in any case.
bool runFlag(const std::optional<QString>& value);
// "start-end" pieces; pieces that are not integers are skipped. (1, 1) when none is left.
std::pair<qint64, qint64> region(QStringView value);
// An optional leading "+", then ASCII digits, within a signed 64-bit integer.
std::optional<qint64> parseDecimal(QStringView piece);
// Comma-separated names; empty pieces dropped, nothing trimmed.
QStringList requiredNames(QStringView value);

} // namespace SnippetLink
