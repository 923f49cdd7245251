/*
 * Finds foldable line regions in a text by one of three means: pairing curly braces, comparing
 * indentation, or matching XML/HTML tags, with detect choosing one by language. Each detector
 * keeps a stack of still-open starts (a brace's line, an indented line, an open tag) and emits a
 * region when its end is met, but only if at least one line lies between the two ends. Lines are
 * counted so that a CR LF pair is one break. All three poll an optional stop flag at intervals and
 * return what they have found so far once it is set.
 */
#include "FoldDetectors.h"

#include "Services/TextUtilities.h"
#include "Services/Whitespace.h"

#include <QRegularExpression>
#include <algorithm>
#include <vector>

namespace FoldDetectors {

namespace {

// A break counts once: the CR of a CR LF pair is passed over and the LF counts.
bool endsLineAt(QStringView text, qsizetype i) {
    const QChar c = text[i];
    if (!TextUtilities::isLineBreak(c))
        return false;
    // A CR directly followed by LF is passed over, so in "a\r\nb" index 1 gives false and index 2
    // gives true; a lone CR or any other break ends a line by itself.
    return !(c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n');
}

void appendRegion(FoldableRegions& regions, int startLine, int endLine, FoldableRegion::FoldType type) {
    // The id is the number of regions appended before this one, so it records finding order
    // whatever sort follows.
    regions.append({int(regions.size()), startLine, endLine, type});
}

// How often the detectors look whether they are to stop: every so many units, lines or tags.
constexpr qsizetype stopCheckUnits = 64 * 1024;
constexpr int stopCheckLines = 4096;

bool stopped(const std::atomic_bool* stop) {
    // A null flag never stops a detector.
    return stop && stop->load(std::memory_order_relaxed);
}

} // namespace

FoldableRegions detectBraces(QStringView text, const std::atomic_bool* stop) {
    FoldableRegions regions;
    std::vector<int> openLines;
    bool inString = false;
    bool inLineComment = false;
    int line = 1;
    char16_t previous = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // The check also runs at i = 0, so a flag that is already set yields no regions at all.
        if (i % stopCheckUnits == 0 && stopped(stop))
            break;
        const char16_t c = text[i].unicode();
        // Only the single unit before the quote is looked at for a backslash; quotes inside a line
        // comment leave the string state alone.
        if (c == u'"' && previous != u'\\' && !inLineComment)
            inString = !inString;
        // "//" inside a string is plain text; outside one, it makes the rest of the line a
        // comment.
        if (c == u'/' && previous == u'/') {
            if (!inString)
                inLineComment = true;
        } else if (TextUtilities::isLineBreak(QChar(c))) {
            // Every break unit ends a comment, but only a line-ending one advances the line count.
            if (endsLineAt(text, i))
                ++line;
            inLineComment = false;
        } else if (!inString && !inLineComment) {
            if (c == u'{') {
                openLines.push_back(line);
            } else if (c == u'}' && !openLines.empty()) {
                const int start = openLines.back();
                openLines.pop_back();
                if (start + 1 < line)
                    appendRegion(regions, start, line, FoldableRegion::FoldType::braces);
            }
        }
        previous = c;
    }
    return regions;
}

FoldableRegions detectIndent(QStringView text, const std::atomic_bool* stop) {
    struct Recorded {
        int line;
        int indent;
    };
    std::vector<Recorded> recorded;
    int lineNumber = 0;
    for (QStringView line : TextUtilities::splitLines(text)) {
        // Blank lines are counted too, so the recorded numbers are the real 1-based lines; the
        // stop flag is checked every 4096 lines.
        if (++lineNumber % stopCheckLines == 0 && stopped(stop))
            break;
        // Whitespace-only lines are not recorded, so they neither open nor close a block.
        if (Whitespace::trimmed(line, Whitespace::isSpaceOrTab).isEmpty())
            continue;
        int indent = 0;
        // A tab counts as one unit, the same as a space.
        while (indent < line.size() && (line[indent] == u' ' || line[indent] == u'\t'))
            ++indent;
        recorded.push_back({lineNumber, indent});
    }

    // A line's block ends at the last following line indented deeper than it. A stack of
    // the lines whose block is still open finds every end in one pass.
    struct Found {
        int start;
        int end;
    };
    std::vector<Found> found;
    std::vector<Recorded> open;
    auto close = [&](int endLine) {
        const Recorded top = open.back();
        open.pop_back();
        if (top.line + 1 < endLine)
            found.push_back({top.line, endLine});
    };
    for (size_t i = 0; i < recorded.size(); ++i) {
        const int previousLine = i > 0 ? recorded[i - 1].line : 0;
        while (!open.empty() && open.back().indent >= recorded[i].indent)
            close(previousLine);
        open.push_back(recorded[i]);
    }
    const int lastLine = recorded.empty() ? 0 : recorded.back().line;
    // Blocks still open at the end close at the last non-blank line.
    while (!open.empty())
        close(lastLine);

    // Regions are found inner first; each line opens at most once, so start lines are unique and
    // the order by start is fully determined.
    std::sort(found.begin(), found.end(), [](const Found& a, const Found& b) { return a.start < b.start; });
    FoldableRegions regions;
    regions.reserve(qsizetype(found.size()));
    for (const Found& f : found)
        appendRegion(regions, f.start, f.end, FoldableRegion::FoldType::indent);
    return regions;
}

FoldableRegions detectTags(QStringView text, const std::atomic_bool* stop) {
    // Possessive runs keep a long text from exhausting the matcher's backtracking.
    static const auto options = QRegularExpression::UseUnicodePropertiesOption;
    // (*ANY) makes every break character count as a newline for the matcher; thread_local gives
    // each thread its own compiled pattern.
    thread_local const QRegularExpression opening(QStringLiteral("(*ANY)<([a-zA-Z][a-zA-Z0-9]*+)\\b[^>]*+>"),
                                                  options);
    thread_local const QRegularExpression closing(QStringLiteral("(*ANY)</([a-zA-Z][a-zA-Z0-9]*+)>"),
                                                  options);
    FoldableRegions regions;
    // If a pattern fails to compile, no regions are returned.
    if (!opening.isValid() || !closing.isValid())
        return regions;

    struct Tag {
        qsizetype location;
        bool isOpening;
        QStringView name;
    };
    std::vector<Tag> tags;
    // Copied only when a lone surrogate has to be replaced for the matcher.
    const QString safeText =
        TextUtilities::replaceLoneSurrogates(QString::fromRawData(text.data(), text.size()));
    // All opening tags are collected first, then all closing tags, and the sort below interleaves
    // them by position.
    for (const auto* pattern : {&opening, &closing}) {
        auto it = pattern->globalMatch(safeText);
        while (it.hasNext()) {
            // Checked every 4096 tags; the break leaves only the current pattern's loop, and the
            // next pattern checks again.
            if (tags.size() % stopCheckLines == 0 && stopped(stop))
                break;
            const auto match = it.next();
            if (match.capturedStart(1) < 0)
                continue;
            // The name is a view into the caller's text and stays valid only while that text
            // lives.
            tags.push_back({match.capturedStart(0), pattern == &opening,
                            text.mid(match.capturedStart(1), match.capturedLength(1))});
        }
    }
    std::stable_sort(tags.begin(), tags.end(),
                     [](const Tag& a, const Tag& b) { return a.location < b.location; });

    struct Open {
        QStringView name;
        int line;
    };
    std::vector<Open> stack;
    int line = 1;
    qsizetype counted = 0; // the line count covers text[0, counted)
    for (const Tag& tag : tags) {
        // Tags come in position order, so counted only moves forward and the text is scanned for
        // breaks once, up to the last tag.
        for (; counted < tag.location; ++counted) {
            if (endsLineAt(text, counted))
                ++line;
        }
        if (tag.isOpening) {
            stack.push_back({tag.name, line});
            continue;
        }
        // Searching from the top finds the innermost open tag of the same name. Only that entry is
        // removed: unclosed tags opened after it stay on the stack, and a closing tag with no open
        // match is ignored.
        for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
            if (it->name != tag.name)
                continue;
            const int start = it->line;
            stack.erase(std::next(it).base());
            if (start + 1 < line)
                appendRegion(regions, start, line, FoldableRegion::FoldType::tag);
            break;
        }
    }
    return regions;
}

FoldableRegions detect(QStringView text, Language language, const std::atomic_bool* stop) {
    FoldableRegions regions;
    switch (language) {
    case Language::xml:
    case Language::html:
        regions = detectTags(text, stop);
        break;
    case Language::python:
        regions = detectIndent(text, stop);
        break;
    default:
        regions = detectBraces(text, stop);
        break;
    }
    // The stable sort keeps each detector's own order among regions that share a start line, and
    // ids keep their finding order.
    std::stable_sort(regions.begin(), regions.end(), [](const FoldableRegion& a, const FoldableRegion& b) {
        return a.startLine < b.startLine;
    });
    return regions;
}

} // namespace FoldDetectors
