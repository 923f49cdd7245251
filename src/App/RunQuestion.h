#pragma once

#include "App/SnippetLink.h"
#include "Models/Language.h"
#include "Models/LessonInfo.h"

#include <QList>
#include <QString>
#include <QStringView>
#include <optional>

// The question asked before a link's snippet runs: what it says, and how it shows the code so
// that every character that runs can be seen. Everything here is pure; RunQuestionDialog shows it.
namespace RunQuestion {

// A text the link brought, shown after the editor's own label.
struct LinkField {
    QString label; // the editor's words, e.g. "Lesson:"
    QString value; // the link's text: one cleaned, quoted line
};

// What the user reads. The editor's own words are kept apart from the texts the link brought,
// and `code` is the very text that runs.
struct Prompt {
    QString message;
    QString details;
    QList<LinkField> linkFields;
    QString code;
    Language language = Language::plainText;
    qsizetype lineCount = 0;
    // Why the code may not run at all (a source encoding other than UTF-8); empty when it may.
    // A question with a refusal offers no Run.
    QString refusal;
};
Prompt prompt(const SnippetLink::Request& request);
Prompt prompt(const QString& code, Language language, const std::optional<LessonInfo>& lessonInfo);

// Lines as the gutter numbers them: a final line break starts no line of its own, and an empty
// text has none.
qsizetype shownLineCount(QStringView code);

// A text from a link, made one plain line that cannot pass for the editor's words: line
// breaks, tabs and control characters become spaces, invisible and bidirectional controls are
// dropped, runs of spaces become one, its own quotation marks become apostrophes, it is cut
// with "…" after `maxLength` characters and set in quotation marks.
inline constexpr qsizetype linkTextMaxLength = 80;
QString quotedLinkText(QStringView text, qsizetype maxLength = linkTextMaxLength);

// How the question shows code. The pieces cover the code in order without gaps; a piece is
// shown as itself, or, where its characters would be invisible or would hide what follows
// (tabs, trailing and long runs of spaces, every character isShownAsMarker() names, line
// breaks other than LF and CR LF, runs of empty lines), as a visible marker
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
// Whether a character is one that shownPieces() never shows as itself: every character that is
// not visible by its Unicode properties (see PlainLine::isVisible), and the visible ones that are
// drawn blank (PlainLine::isBlank).
bool isShownAsMarker(char32_t c);
// Empty lines in a row from which on a run of them is shown as one marker line.
inline constexpr int collapsedEmptyLines = 3;
// Runs of tabs at least this long, and runs of one hidden character at least `repeatedMarkRun`
// long, are shown as one marker with their count ("⟨40 tabs⟩", "⟨5 × ZWSP⟩").
inline constexpr int longTabRun = 16;
inline constexpr int repeatedMarkRun = 4;
// Runs of spaces at least this long are shown as a marker (at the start of a line, the longer one).
inline constexpr int longSpaceRun = 24;
inline constexpr int longIndentRun = 64;

} // namespace RunQuestion
