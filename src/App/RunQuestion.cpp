/*
 * Builds the text of the run question and the display of its code. prompt() puts together the line
 * count, the refusal from SnippetLink::runRefusal and the lesson fields, each lesson text cleaned
 * by quotedLinkText. shownPieces() splits the code into lines with their breaks, collapses runs of
 * empty lines, and passes each line to writeShownLine. writeShownLine turns spaces, tabs and
 * hidden characters into markers, and ShownPieceWriter collects the pieces, joining touching plain
 * ones. shownText() only concatenates what shownPieces() yields.
 */
#include "RunQuestion.h"

#include "Services/PlainLine.h"
#include "Services/TextUtilities.h"

#include <QHash>

#include <utility>

namespace RunQuestion {

namespace {

// The short names users meet in other tools; any other hidden character is shown by its code.
QString hiddenCharacterName(char32_t c) {
    switch (c) {
    case 0x00:
        return QStringLiteral("NUL");
    case 0x07:
        return QStringLiteral("BEL");
    case 0x08:
        return QStringLiteral("BS");
    case 0x0B:
        return QStringLiteral("VT");
    case 0x0C:
        return QStringLiteral("FF");
    case 0x0D:
        return QStringLiteral("CR");
    case 0x1B:
        return QStringLiteral("ESC");
    case 0x7F:
        return QStringLiteral("DEL");
    case 0x85:
        return QStringLiteral("NEL");
    case 0xA0:
        return QStringLiteral("NBSP");
    case 0xAD:
        return QStringLiteral("SHY");
    case 0x200B:
        return QStringLiteral("ZWSP");
    case 0x200C:
        return QStringLiteral("ZWNJ");
    case 0x200D:
        return QStringLiteral("ZWJ");
    case 0x200E:
        return QStringLiteral("LRM");
    case 0x200F:
        return QStringLiteral("RLM");
    case 0x2028:
        return QStringLiteral("LS");
    case 0x2029:
        return QStringLiteral("PS");
    case 0x202A:
        return QStringLiteral("LRE");
    case 0x202B:
        return QStringLiteral("RLE");
    case 0x202C:
        return QStringLiteral("PDF");
    case 0x202D:
        return QStringLiteral("LRO");
    case 0x202E:
        return QStringLiteral("RLO");
    case 0x2060:
        return QStringLiteral("WJ");
    case 0x2066:
        return QStringLiteral("LRI");
    case 0x2067:
        return QStringLiteral("RLI");
    case 0x2068:
        return QStringLiteral("FSI");
    case 0x2069:
        return QStringLiteral("PDI");
    case 0xFEFF:
        return QStringLiteral("BOM");
    default:
        break;
    }
    // Any other code point shows as "U+" and at least four upper-case hex digits: 0x1F gives
    // "U+001F".
    return QStringLiteral("U+%1").arg(uint(c), 4, 16, QLatin1Char('0')).toUpper();
}

QString hiddenCharacterMarker(char32_t c) {
    // Wraps the name in angle brackets: 0x0D gives "⟨CR⟩".
    return QChar(0x27E8) + hiddenCharacterName(c) + QChar(0x27E9);
}

QString countMarker(qsizetype count, const char* what) {
    // For example, count 200 with "spaces" gives "⟨200 spaces⟩".
    return QChar(0x27E8) + QString::number(count) + u' ' + QLatin1String(what) + QChar(0x27E9);
}

// Collects pieces in code order. Plain runs that touch are joined into one piece, so long ordinary
// text is not split into many pieces.
class ShownPieceWriter {
public:
    explicit ShownPieceWriter(QStringView code) : m_code(code) {}

    void plain(qsizetype start, qsizetype length) {
        // A plain run extends the last piece only if that piece is plain, ends exactly at start,
        // and still shows its code unchanged (shown size equals length). A CR LF piece shown as
        // "\n" has marker false but shows 1 character for 2 units, so it is never extended.
        if (!m_pieces.isEmpty() && !m_pieces.last().marker &&
            m_pieces.last().start + m_pieces.last().length == start &&
            m_pieces.last().shown.size() == m_pieces.last().length) {
            m_pieces.last().length += length;
            m_pieces.last().shown += m_code.mid(start, length);
            return;
        }
        m_pieces.append({start, length, m_code.mid(start, length).toString(), false});
    }
    void shownAs(qsizetype start, qsizetype length, QString shown, bool marker) {
        m_pieces.append({start, length, std::move(shown), marker});
    }
    // Moves the pieces out, so this is called once, after all pieces are written.
    QList<ShownPiece> take() { return std::move(m_pieces); }

private:
    QStringView m_code;
    QList<ShownPiece> m_pieces;
};

// Markers made once per character: code can hold a hundred thousand of them.
using MarkerCache = QHash<char32_t, QString>;

void writeShownLine(ShownPieceWriter& out, QStringView code, qsizetype lineStart, qsizetype lineEnd,
                    MarkerCache& markers) {
    // Walks the half-open range [lineStart, lineEnd), which holds no line break.
    qsizetype i = lineStart;
    while (i < lineEnd) {
        const QChar c = code[i];
        if (c == u' ') {
            qsizetype j = i;
            while (j < lineEnd && code[j] == u' ')
                ++j;
            const qsizetype run = j - i;
            const bool trailing = j == lineEnd;
            // A run that starts the line gets the larger limit, 64; runs inside the line get 24. A
            // run that reaches the line's end is trailing and uses 24 even when it also starts the
            // line. So 30 leading spaces before code stay plain, 30 trailing spaces become "⟨30
            // spaces⟩", and 3 trailing spaces become "···".
            const qsizetype longRun = i == lineStart ? longIndentRun : longSpaceRun;
            if (run >= (trailing ? longSpaceRun : longRun))
                out.shownAs(i, run, countMarker(run, run == 1 ? "space" : "spaces"), true);
            else if (trailing)
                out.shownAs(i, run, QString(run, QChar(0x00B7)), true);
            else
                out.plain(i, run);
            i = j;
            continue;
        }
        if (c == u'\t') {
            qsizetype j = i;
            while (j < lineEnd && code[j] == u'\t')
                ++j;
            const qsizetype run = j - i;
            // Tabs are never plain. Up to 15 tabs show as an arrow before each real tab, so the
            // indent is kept; 16 or more become one count marker.
            if (run >= longTabRun)
                out.shownAs(i, run, countMarker(run, "tabs"), true);
            else
                out.shownAs(i, run, QStringLiteral("\u2192\t").repeated(run), true);
            i = j;
            continue;
        }
        // Every other character is read as a whole code point, together with its length in UTF-16
        // units.
        const auto [codePoint, units] = PlainLine::codePointAt(code, i);
        if (!isShownAsMarker(codePoint)) {
            out.plain(i, units);
            i += units;
            continue;
        }
        // A run of one hidden character is one mark with its count, so that no run of them
        // makes the question long to show.
        qsizetype j = i + units;
        qsizetype run = 1;
        // The run counts only repeats of the same code point with the same unit length.
        while (j < lineEnd && PlainLine::codePointAt(code, j) == std::pair{codePoint, units}) {
            j += units;
            ++run;
        }
        // For example, five ZWSP become "⟨5 × ZWSP⟩", while two become the cached "⟨ZWSP⟩"
        // repeated twice.
        if (run >= repeatedMarkRun) {
            out.shownAs(i, j - i,
                        QChar(0x27E8) + QString::number(run) + QStringLiteral(" \u00D7 ") +
                            hiddenCharacterName(codePoint) + QChar(0x27E9),
                        true);
        } else {
            auto marker = markers.constFind(codePoint);
            if (marker == markers.cend())
                marker = markers.insert(codePoint, hiddenCharacterMarker(codePoint));
            out.shownAs(i, j - i, run == 1 ? *marker : marker->repeated(run), true);
        }
        i = j;
    }
}

} // namespace

bool isShownAsMarker(char32_t c) {
    // Only what is visible by its Unicode properties shows as itself, so a character that a
    // newer Unicode or a font draws as nothing cannot slip through a list of known ones.
    return !PlainLine::isVisible(c) || PlainLine::isBlank(c);
}

QList<ShownPiece> shownPieces(QStringView code) {
    ShownPieceWriter out(code);
    MarkerCache markers;
    const QList<TextUtilities::LineWithBreak> lines = TextUtilities::splitLinesKeepingBreaks(code);
    // Lines are views into code, so a position is the pointer distance from the start of code.
    const auto offset = [&code](QStringView part) { return qsizetype(part.data() - code.data()); };
    const auto isPlainEmptyLine = [](const TextUtilities::LineWithBreak& line) {
        // Only empty lines ended by LF or CR LF collapse; an empty line ended by any other break
        // keeps its own marker line.
        return line.text.isEmpty() && (line.lineBreak == u"\n" || line.lineBreak == u"\r\n");
    };
    for (qsizetype n = 0; n < lines.size(); ++n) {
        // Many empty lines in a row would push what follows them out of sight.
        qsizetype emptyRun = 0;
        while (n + emptyRun < lines.size() && isPlainEmptyLine(lines[n + emptyRun]))
            ++emptyRun;
        // For three or more such lines, one piece covers all their breaks and shows a count marker
        // plus one newline. For example, five empty lines become "⟨5 empty lines⟩" and a single
        // line break, and n skips past them.
        if (emptyRun >= collapsedEmptyLines) {
            const QStringView last = lines[n + emptyRun - 1].lineBreak;
            const qsizetype start = offset(lines[n].lineBreak);
            out.shownAs(start, offset(last) + last.size() - start,
                        countMarker(emptyRun, "empty lines") + u'\n', true);
            n += emptyRun - 1;
            continue;
        }
        const TextUtilities::LineWithBreak& line = lines[n];
        // An empty line's text view gives no usable position, so its start is taken from its
        // break.
        const qsizetype lineStart = line.text.isEmpty() ? offset(line.lineBreak) : offset(line.text);
        // A line with neither text nor break adds nothing.
        if (!line.text.isEmpty() || !line.lineBreak.isEmpty())
            writeShownLine(out, code, lineStart, lineStart + line.text.size(), markers);
        if (line.lineBreak.isEmpty())
            continue;
        const qsizetype breakStart = offset(line.lineBreak);
        // LF stays plain, and CR LF shows as one newline without a mark. Any other break shows the
        // marker of its first character and then a newline, so a lone CR gives "⟨CR⟩\n" and still
        // ends a shown line.
        if (line.lineBreak == u"\n")
            out.plain(breakStart, 1);
        else if (line.lineBreak == u"\r\n")
            out.shownAs(breakStart, 2, QStringLiteral("\n"), false);
        else
            out.shownAs(breakStart, line.lineBreak.size(),
                        hiddenCharacterMarker(line.lineBreak[0].unicode()) + u'\n', true);
    }
    return out.take();
}

QString shownText(QStringView code) {
    QString text;
    for (const ShownPiece& piece : shownPieces(code))
        text += piece.shown;
    return text;
}

QString quotedLinkText(QStringView text, qsizetype maxLength) {
    // Nothing in it may hide or pile up, and its own quotation marks cannot end the quotation.
    QString out =
        PlainLine::from(text, {.dropBlank = true, .combiningMarksInRow = 3, .quotationMarksAs = u'\''});
    // The text is cut to at most maxLength UTF-16 units, one unit shorter if the cut would split a
    // surrogate pair. Trailing spaces are then dropped and an ellipsis added: 100 letters at the
    // default 80 give 80 letters and "…".
    if (out.size() > maxLength) {
        qsizetype cut = maxLength;
        if (cut > 0 && out[cut - 1].isHighSurrogate())
            --cut;
        out.truncate(cut);
        while (out.endsWith(u' '))
            out.chop(1);
        out += QChar(0x2026);
    }
    // Curly double quotation marks frame the result, even when it is empty.
    return QChar(0x201C) + out + QChar(0x201D);
}

qsizetype shownLineCount(QStringView code) {
    if (code.isEmpty())
        return 0;
    // One line is subtracted when the code ends with a line break, so "a\nb\n" and "a\nb" count
    // alike.
    return TextUtilities::lineCount(code) - (TextUtilities::finalLineBreak(code).isEmpty() ? 0 : 1);
}

Prompt prompt(const SnippetLink::Request& request) {
    return prompt(request.code, request.language, request.lessonInfo);
}

Prompt prompt(const QString& code, Language language, const std::optional<LessonInfo>& lessonInfo) {
    Prompt result;
    result.code = code;
    result.language = language;
    result.lineCount = shownLineCount(code);
    // The singular is used only for exactly one line; zero reads "0 lines".
    const QString lines =
        result.lineCount == 1 ? QStringLiteral("1 line") : QStringLiteral("%1 lines").arg(result.lineCount);
    // A non-empty refusal switches both texts to the can't-run wording, and the reason is placed
    // at the end of the details.
    result.refusal = SnippetLink::runRefusal(code, language);
    if (!result.refusal.isEmpty()) {
        result.message = QStringLiteral("This snippet can't be run.");
        result.details = QStringLiteral("A link asks to run the %1 code below (%2). %3")
                             .arg(Languages::displayName(language), lines, result.refusal);
    } else {
        result.message = QStringLiteral("Run this snippet?");
        result.details = QStringLiteral("A link asks to run the %1 code below. All of it runs: %2. Run it "
                                        "only if you trust where the link came from.")
                             .arg(Languages::displayName(language), lines);
    }
    // The lesson title is listed only when it is present and non-empty. The slug is listed
    // whenever lesson info exists, and both are cleaned and quoted.
    if (lessonInfo) {
        if (lessonInfo->title && !lessonInfo->title->isEmpty())
            result.linkFields.append({QStringLiteral("Lesson:"), quotedLinkText(*lessonInfo->title)});
        result.linkFields.append({QStringLiteral("Lesson id:"), quotedLinkText(lessonInfo->slug)});
    }
    return result;
}

} // namespace RunQuestion
