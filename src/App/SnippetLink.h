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

// What the user reads before a link's snippet may run. The editor's own words are kept apart
// from the texts the link brought, and `code` is the very text that runs.
struct LinkField {
    QString label; // the editor's words, e.g. "Lesson:"
    QString value; // the link's text: one cleaned, quoted line
};
struct RunPrompt {
    QString message;
    QString details;
    QList<LinkField> linkFields;
    QString code;
    Language language = Language::plainText;
    qsizetype lineCount = 1;
};
RunPrompt runPrompt(const Request& request);
RunPrompt runPrompt(const QString& code, Language language, const std::optional<LessonInfo>& lessonInfo);

// A text from a link, made one plain line that cannot pass for the editor's words: line
// breaks, tabs and control characters become spaces, invisible and bidirectional controls are
// dropped, runs of spaces become one, its own quotation marks become apostrophes, it is cut
// with "…" after `maxLength` characters and set in quotation marks.
inline constexpr qsizetype linkTextMaxLength = 80;
QString quotedLinkText(QStringView text, qsizetype maxLength = linkTextMaxLength);

// How the run question shows code. The pieces cover the code in order without gaps; a piece
// is shown as itself, or, where its characters would be invisible or would hide what follows
// (tabs, trailing and long runs of spaces, zero-width, bidirectional and other control
// characters, line breaks other than LF and CR LF, runs of empty lines), as a visible marker
// such as "⟨CR⟩" or "⟨200 spaces⟩". Every line break of the code ends a shown line.
struct ShownPiece {
    qsizetype start = 0;  // in the code
    qsizetype length = 0; // in the code
    QString shown;
    bool marker = false;

    friend bool operator==(const ShownPiece&, const ShownPiece&) = default;
};
QList<ShownPiece> shownPieces(QStringView code);
// The pieces' shown texts joined: what the question's code view holds.
QString shownText(QStringView code);
// Whether a character is one that shownPieces() never shows as itself.
bool isShownAsMarker(char32_t c);
// Empty lines in a row from which on a run of them is shown as one marker line.
inline constexpr int collapsedEmptyLines = 3;
// Runs of spaces at least this long are shown as a marker (at the start of a line, the longer one).
inline constexpr int longSpaceRun = 24;
inline constexpr int longIndentRun = 64;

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
