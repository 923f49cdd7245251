/*
 * Parses git's unified diff text line by line into DiffFile values through Reader, which holds the
 * file and hunk being built and appends each line to the preamble or the open hunk. parse splits a
 * whole text and feeds it in, while the builder feeds lines as they arrive. The builder can ask
 * for a snapshot, a mark of the current counts, or a finish that is optionally cut back to a mark.
 * Each hunk header sets per-side line budgets, which decide whether marked lines still belong to
 * the body and which supply the line numbers. Path helpers read the new-side name from "diff
 * --git", "+++", rename and copy lines, undoing git's backslash quoting.
 */
#include "DiffParser.h"

#include <algorithm>
#include <array>
#include <climits>

namespace DiffParser {

namespace {

// Narrows a 64-bit value to int, sticking at INT_MIN or INT_MAX instead of wrapping.
int toIntSaturated(qint64 value) {
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

bool startsWithAny(QStringView line, std::initializer_list<QStringView> prefixes) {
    for (QStringView prefix : prefixes) {
        if (line.startsWith(prefix))
            return true;
    }
    return false;
}

// One quoted token at the start of `text` ("..." with backslash escapes): its length
// including both quotes, or 0 when it is not closed.
qsizetype quotedLength(QStringView text) {
    if (!text.startsWith(u'"'))
        return 0;
    // A backslash skips the character after it, so an escaped quote does not close the token. For
    // "a\"b" x the scan stops at index 5 and returns 6.
    for (qsizetype i = 1; i < text.size(); ++i) {
        if (text[i] == u'\\')
            ++i;
        else if (text[i] == u'"')
            return i + 1;
    }
    // A trailing backslash or a missing closing quote leaves the token open, which counts the same
    // as no token.
    return 0;
}

// The path after the "b/" of the new side, given the text that begins with it.
QString stripNewSidePrefix(const QString& side) {
    // Gives empty when the unquoted side lacks "b/", so callers treat it as naming no path.
    return side.startsWith(QStringLiteral("b/")) ? side.mid(2) : QString();
}

// The path of a "+++ " line's new side, given the text after "+++ ".
QString pathFromNewSideLine(QStringView rest) {
    // git ends the name with a tab when it holds a blank.
    if (rest.endsWith(u'\t'))
        rest.chop(1);
    // "b/dir/f.txt" gives "dir/f.txt", while any other unquoted form, such as "/dev/null", gives
    // an empty result.
    if (rest.startsWith(u"b/"))
        return rest.mid(2).toString();
    // The quoted form counts only when a single quoted token covers all of the rest.
    if (rest.startsWith(u"\"b/") && quotedLength(rest) == rest.size())
        return stripNewSidePrefix(unquotePath(rest));
    return {};
}

// Text that is not a whole base-10 number, or that lies outside int's range, yields the fallback.
int decimal(QStringView text, int fallback) {
    bool ok = false;
    const int value = text.toInt(&ok, 10);
    return ok ? value : fallback;
}

} // namespace

QList<DiffFile> parse(QStringView text) {
    if (text.isEmpty())
        return {};
    Reader reader;
    qsizetype pos = 0;
    // Every '\n' ends a line, and a last line with no break is still read; a '\r' before a break
    // stays in the line.
    while (pos < text.size()) {
        qsizetype end = text.indexOf(u'\n', pos);
        if (end < 0)
            end = text.size();
        reader.addLine(text.mid(pos, end - pos));
        pos = end + 1;
    }
    // "pos == size" after a final line break: the empty text after it is not a line.
    return reader.finish();
}

// Returns the stored line for hunk content, or null for preamble lines and for lines outside any
// hunk. The pointer refers into the open hunk's list and stays good only until the next line is
// added.
const DiffLine* Reader::addLine(QStringView line) {
    // While the header's counts are not used up, a marked line is body text even when it reads
    // like a header. For example, a removed line "-- x" shows up as "--- x" and must not end the
    // hunk.
    if (m_hunkOpen && (m_oldLeft > 0 || m_newLeft > 0) && !line.isEmpty()) {
        const QChar c = line[0];
        if (c == u'-' || c == u'+' || c == u' ' || c == u'\\') {
            addBodyLine(line);
            return &m_lines.last();
        }
    }
    // A new file header closes the open hunk and file first, so lines of one file never join the
    // next.
    if (line.startsWith(u"diff --git ")) {
        closeFile();
        addPreamble(line);
        m_path = pathFromDiffLine(line);
        return nullptr;
    }
    // Extended header lines close the hunk but not the file, since they belong to the preamble of
    // the file already begun.
    if (startsWithAny(line,
                      {u"index ", u"new file mode", u"deleted file mode", u"similarity index", u"rename from",
                       u"rename to", u"copy from", u"copy to", u"old mode", u"new mode", u"Binary files"})) {
        closeHunk();
        addPreamble(line);
        // The "diff --git" line cannot be split reliably when the old path holds " b/";
        // these lines name the new path alone.
        for (QStringView prefix : {u"rename to ", u"copy to "}) {
            // A later name line overrides an earlier one, while a bare prefix with no name leaves
            // the path alone.
            if (line.startsWith(prefix) && line.size() > prefix.size())
                m_path = unquotePath(line.mid(prefix.size()));
        }
        return nullptr;
    }
    if (line.startsWith(u"--- ") || line.startsWith(u"+++ ")) {
        closeHunk();
        addPreamble(line);
        if (line.startsWith(u"+++ ")) {
            // "/dev/null" or an unreadable name yields empty, and the path from earlier lines
            // stays.
            if (QString path = pathFromNewSideLine(line.mid(4)); !path.isEmpty())
                m_path = std::move(path);
        }
        return nullptr;
    }
    if (line.startsWith(u"@@")) {
        closeHunk();
        // The header's counts become the per-side budgets that the first branch of addLine checks.
        const HunkRange range = parseHunkHeader(line);
        m_range = range;
        m_oldLine = range.oldStart;
        m_newLine = range.newStart;
        m_oldLeft = range.oldCount;
        m_newLeft = range.newCount;
        m_header = line.toString();
        m_hunkOpen = true;
        m_hunkId = QUuid::createUuid();
        // A hunk with no preamble before it still needs a file id, so hunks with no file header
        // form a file of their own.
        if (m_fileId.isNull())
            m_fileId = QUuid::createUuid();
        // The header is also the first entry of the hunk's lines, matching DiffHunk's order of
        // header, then body.
        m_lines.append(DiffLine{DiffLineKind::hunkHeader, m_header, std::nullopt, std::nullopt});
        return &m_lines.last();
    }
    // Text before the first hunk that no branch above claims is dropped.
    if (!m_hunkOpen)
        return nullptr;
    // After the budgets are used up, lines that are not headers still join the open hunk, such as
    // a "\" line or unmarked text.
    addBodyLine(line);
    return &m_lines.last();
}

void Reader::addBodyLine(QStringView line) {
    if (line.startsWith(u'\\')) {
        m_lines.append(DiffLine{DiffLineKind::noNewline, line.toString(), std::nullopt, std::nullopt});
        return;
    }
    // An empty line has no marker and lands in the context branch with empty text.
    const QChar marker = line.isEmpty() ? QChar() : line[0];
    if (marker == u'+') {
        m_lines.append(DiffLine{DiffLineKind::added, line.mid(1).toString(), std::nullopt, takeNew()});
    } else if (marker == u'-') {
        m_lines.append(DiffLine{DiffLineKind::removed, line.mid(1).toString(), takeOld(), std::nullopt});
    } else {
        // A space marker drops the marker; a line with no marker keeps its whole text.
        const QStringView text = marker == u' ' ? line.mid(1) : line;
        // The old number is taken before the new one, and both sides advance, because a context
        // line exists on both.
        const int oldNumber = takeOld();
        m_lines.append(DiffLine{DiffLineKind::context, text.toString(), oldNumber, takeNew()});
    }
}

int Reader::takeOld() {
    const int number = toIntSaturated(m_oldLine);
    ++m_oldLine;
    // The budget stops at zero while the number keeps counting, so extra lines still get rising
    // numbers.
    if (m_oldLeft > 0)
        --m_oldLeft;
    return number;
}

int Reader::takeNew() {
    const int number = toIntSaturated(m_newLine);
    ++m_newLine;
    if (m_newLeft > 0)
        --m_newLeft;
    return number;
}

void Reader::addPreamble(QStringView line) {
    if (m_fileId.isNull())
        m_fileId = QUuid::createUuid();
    m_preamble.append(DiffLine{DiffLineKind::fileHeader, line.toString(), std::nullopt, std::nullopt});
}

DiffHunk Reader::openHunk() const {
    return DiffHunk{m_hunkId,         m_header,         m_range.oldStart, m_range.oldCount,
                    m_range.newStart, m_range.newCount, m_lines};
}

void Reader::closeHunk() {
    if (!m_hunkOpen)
        return;
    m_hunks.append(DiffHunk{m_hunkId, m_header, m_range.oldStart, m_range.oldCount, m_range.newStart,
                            m_range.newCount, std::move(m_lines)});
    // The moved-from list is reset so the next hunk starts from a known empty list.
    m_lines = {};
    m_hunkOpen = false;
    // Zeroed budgets turn off addLine's first branch until the next hunk header.
    m_oldLeft = m_newLeft = 0;
}

void Reader::closeFile() {
    closeHunk();
    // A file with neither header lines nor hunks is not recorded, so closing twice in a row adds
    // nothing.
    if (m_preamble.isEmpty() && m_hunks.isEmpty())
        return;
    m_files.append(DiffFile{m_fileId, m_path, std::move(m_preamble), std::move(m_hunks)});
    // A null id makes the next preamble line or hunk header create a fresh one.
    m_fileId = QUuid();
    m_path.clear();
    m_preamble = {};
    m_hunks = {};
}

// Copies without closing anything: the open hunk and file appear as they stand, and the reader
// carries on unchanged.
QList<DiffFile> Reader::snapshot() const {
    QList<DiffFile> files = m_files;
    QList<DiffHunk> hunks = m_hunks;
    if (m_hunkOpen)
        hunks.append(openHunk());
    if (!m_preamble.isEmpty() || !hunks.isEmpty())
        files.append(DiffFile{m_fileId, m_path, m_preamble, std::move(hunks)});
    return files;
}

QList<DiffFile> Reader::finish() {
    closeFile();
    return std::move(m_files);
}

// Counts are taken before the next line is added, and finishAt trims back to them.
Reader::Mark Reader::mark() const {
    return Mark{m_files.size(), m_preamble.size(), m_hunks.size(), m_hunkOpen};
}

QList<DiffFile> Reader::finishAt(const Mark& mark) {
    // The lines after the mark closed the hunk and the file that were open at it (and
    // perhaps began more): keep what was there, and only that.
    closeFile();
    QList<DiffFile> files = std::move(m_files);
    // The file open at the mark had something only if it had preamble lines, closed hunks or an
    // open hunk.
    const bool openHadContent = mark.preamble > 0 || mark.hunks > 0 || mark.hunkOpen;
    // When the file open at the mark was never recorded, or held nothing then, every file from
    // that index on came after the mark.
    if (files.size() <= mark.files || !openHadContent) {
        files.resize(std::min(files.size(), mark.files));
        return files;
    }
    DiffFile open = files[mark.files];
    files.resize(mark.files);
    open.preamble.resize(std::min(open.preamble.size(), mark.preamble));
    // Keeps the closed hunks plus the one open at the mark. With mark {files 2, preamble 3, hunks
    // 1, hunkOpen true}, files 0 and 1 stay, and file 2 keeps 3 preamble lines and 2 hunks.
    open.hunks.resize(std::min(open.hunks.size(), mark.hunks + (mark.hunkOpen ? 1 : 0)));
    // A trimmed file with nothing left is dropped.
    if (!open.preamble.isEmpty() || !open.hunks.isEmpty())
        files.append(std::move(open));
    return files;
}

// For "@@ -3,2 +5 @@ ctx" it reads the text between the first two "@@" and gives old 3,2 and new
// 5,1.
HunkRange parseHunkHeader(QStringView line) {
    const qsizetype first = line.indexOf(u"@@");
    if (first < 0)
        return {};
    const qsizetype second = line.indexOf(u"@@", first + 2);
    if (second < 0)
        return {};
    QStringView between = line.mid(first + 2, second - first - 2);
    while (!between.isEmpty() && (between.front() == u' ' || between.front() == u'\t'))
        between = between.mid(1);
    while (!between.isEmpty() && (between.back() == u' ' || between.back() == u'\t'))
        between.chop(1);

    // A side that the header leaves out keeps start 0 and count 1.
    HunkRange range{0, 1, 0, 1};
    // Only pieces starting with '-' or '+' count, and a later piece for the same side overrides an
    // earlier one.
    for (QStringView piece : between.tokenize(u' ', Qt::SkipEmptyParts)) {
        if (piece.startsWith(u'-')) {
            std::tie(range.oldStart, range.oldCount) = parseRange(piece.mid(1));
        } else if (piece.startsWith(u'+')) {
            std::tie(range.newStart, range.newCount) = parseRange(piece.mid(1));
        }
    }
    return range;
}

std::pair<int, int> parseRange(QStringView text) {
    std::array<QStringView, 2> pieces;
    int found = 0;
    // At most two comma pieces are read, so "7,3,9" gives (7,3). Empty pieces are skipped, so "7,"
    // gives (7,1).
    for (QStringView piece : text.tokenize(u',', Qt::SkipEmptyParts)) {
        pieces[found++] = piece;
        if (found == 2)
            break;
    }
    const int start = found >= 1 ? decimal(pieces[0], 0) : 0;
    // A missing or unreadable count is 1, as in the unified form "-7" for one line at 7.
    const int count = found >= 2 ? decimal(pieces[1], 1) : 1;
    return {start, count};
}

QString pathFromDiffLine(QStringView line) {
    const QStringView rest = line.mid(11); // after "diff --git "
    // git quotes a side whose path holds special or non-ASCII characters.
    if (const qsizetype oldLength = quotedLength(rest); oldLength > 0) {
        // After a quoted old side, the new side may itself be quoted or may be plain "b/...".
        const QStringView newSide = rest.mid(oldLength).trimmed();
        if (quotedLength(newSide) == newSide.size())
            return stripNewSidePrefix(unquotePath(newSide));
        if (newSide.startsWith(u"b/"))
            return newSide.mid(2).toString();
        // Any other new side after a quoted old one names no path.
        return {};
    }
    // Only the new side is quoted: it starts at the last " \"b/" and must reach the end of the
    // line.
    if (rest.endsWith(u'"')) {
        const qsizetype start = rest.lastIndexOf(u" \"b/");
        if (start >= 0 && quotedLength(rest.mid(start + 1)) == rest.size() - start - 1)
            return stripNewSidePrefix(unquotePath(rest.mid(start + 1)));
    }
    // "a/P b/P": both halves name the same path, even when it contains " b/".
    if (rest.startsWith(u"a/") && (rest.size() - 5) % 2 == 0) {
        // With rest "a/x b/y b/x b/y" (15 characters), half is 5, the middle " b/" sits at 7, and
        // both halves read "x b/y".
        const qsizetype half = (rest.size() - 5) / 2;
        if (rest.mid(2 + half, 3) == u" b/" && rest.mid(2, half) == rest.mid(5 + half))
            return rest.mid(2, half).toString();
    }
    // Otherwise the text after the first " b/" is taken.
    const qsizetype at = line.indexOf(u" b/");
    if (at < 0)
        return {};
    return line.mid(at + 3).toString();
}

QString unquotePath(QStringView text) {
    // Unquoted or unbalanced text comes back unchanged.
    if (text.size() < 2 || !text.startsWith(u'"') || !text.endsWith(u'"'))
        return text.toString();
    const QStringView body = text.mid(1, text.size() - 2);
    QByteArray bytes;
    bytes.reserve(body.size());
    qsizetype plainStart = 0; // start of the run of characters that need no unescaping
    auto isOctal = [&](qsizetype i) { return i < body.size() && body[i] >= u'0' && body[i] <= u'7'; };
    for (qsizetype i = 0; i < body.size(); ++i) {
        // Plain characters, and a lone final backslash, stay in the pending run and are copied in
        // one piece at the next escape or at the end.
        if (body[i] != u'\\' || i + 1 >= body.size())
            continue;
        // Plain text goes out as UTF-8 so that octal escapes, which stand for single bytes, join
        // it into one byte sequence.
        bytes.append(body.mid(plainStart, i - plainStart).toUtf8());
        const char16_t e = body[i + 1].unicode();
        static constexpr std::array<std::pair<char16_t, char>, 7> escapes = {{{u'a', '\a'},
                                                                              {u'b', '\b'},
                                                                              {u't', '\t'},
                                                                              {u'n', '\n'},
                                                                              {u'v', '\v'},
                                                                              {u'f', '\f'},
                                                                              {u'r', '\r'}}};
        // Named escapes map to their control bytes.
        const auto named =
            std::find_if(escapes.begin(), escapes.end(), [e](const auto& p) { return p.first == e; });
        if (named != escapes.end()) {
            bytes.append(named->second);
            i += 1;
        } else if (e >= u'0' && e <= u'3' && isOctal(i + 2) && isOctal(i + 3)) {
            // Three octal digits with a first digit of 0–3 fit a byte: "\101" gives 1·64 + 0·8 + 1
            // = 65, 'A'.
            bytes.append(
                char((e - u'0') * 64 + (body[i + 2].unicode() - u'0') * 8 + (body[i + 3].unicode() - u'0')));
            i += 3;
        } else {
            // "\\", "\"" and anything else: the escaped character itself.
            bytes.append(body.mid(i + 1, 1).toUtf8());
            i += 1;
        }
        // The next plain run starts after the escape just consumed.
        plainStart = i + 1;
    }
    bytes.append(body.mid(plainStart).toUtf8());
    // Bytes that are not valid UTF-8 come out as replacement characters.
    return QString::fromUtf8(bytes);
}

} // namespace DiffParser
