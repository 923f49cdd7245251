/*
 * Turns git's diff output into an immutable DiffDocument, either all at once through read or in
 * steps through DiffDocumentBuilder. The builder buffers bytes and decodes whole lines up to the
 * line cap. It feeds them to a DiffParser::Reader while tracking counts, widths, the raw or lead
 * text, and the last hunk or file start at or before the cap. snapshot copies the state so far
 * into an incomplete document. finish reads the rest and, when the diff runs over the cap, cuts
 * the parsed files back at that boundary and recounts. DiffText holds the display-width and label
 * helpers used for showing it.
 */
#include "DiffDocument.h"

#include "DiffParser.h"

#include <QStringDecoder>
#include <atomic>
#include <cstring>
#include <limits>

namespace {

// The lead ends at the first file or hunk header line, and that line itself is not part of the
// lead.
bool isLeadEnd(QStringView line) {
    return line.startsWith(u"diff ") || line.startsWith(u"--- ") || line.startsWith(u"+++ ") ||
           line.startsWith(u"@@");
}

bool isCombinedStart(QStringView line) {
    return line.startsWith(u"diff --cc ") || line.startsWith(u"diff --combined ");
}

// Drops the empty piece after a final line break: "a\nb\n" gives ["a","b"], while "" still gives
// one empty line.
QStringList splitLines(const QString& text) {
    QStringList lines = text.split(u'\n');
    if (lines.size() > 1 && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// Code-point ranges that displayColumns counts as two columns; anything outside them counts as
// one.
bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

// Holds only for a complete document whose bytes decoded cleanly and that is not combined. It
// never holds for the final hunk of the final file when that hunk was cut at the cap.
bool DiffDocument::canApply(int fileIndex, int hunkIndex) const {
    if (!complete || !validUtf8 || combined || fileIndex < 0 || fileIndex >= files.size())
        return false;
    const DiffFile& file = files[fileIndex];
    if (hunkIndex < 0 || hunkIndex >= file.hunks.size())
        return false;
    return !(lastHunkCut && fileIndex == files.size() - 1 && hunkIndex == file.hunks.size() - 1);
}

// Leaves out the completeness and cut-hunk checks, which only finish can settle, so a hunk allowed
// here can still be refused once the document is complete.
bool DiffDocument::canApplyOnceRead(int fileIndex, int hunkIndex) const {
    if (complete)
        return canApply(fileIndex, hunkIndex);
    return validUtf8 && !combined && fileIndex >= 0 && fileIndex < files.size() && hunkIndex >= 0 &&
           hunkIndex < files[fileIndex].hunks.size();
}

std::shared_ptr<const DiffDocument> DiffDocument::read(const QByteArray& bytes, qsizetype lineCap) {
    // Empty input skips the builder, so the document keeps stream 0 and uses up no stream number.
    if (bytes.isEmpty())
        return std::make_shared<DiffDocument>();
    DiffDocumentBuilder builder(lineCap);
    builder.append(bytes);
    return builder.finish();
}

// A negative cap becomes 0, which puts every line past the cap.
DiffDocumentBuilder::DiffDocumentBuilder(qsizetype lineCap)
    : m_cap(std::max<qsizetype>(0, lineCap)), m_stream([] {
          // One process-wide counter is shared by all builders; the first builder gets 1, so 0
          // stays free for documents not built from a stream.
          static std::atomic<quint64> next{0};
          return ++next;
      }()),
      m_decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom) {}

void DiffDocumentBuilder::append(QByteArrayView bytes) {
    m_bytes.append(bytes);
}

// Only a line ended by '\n' counts; a trailing fragment waits for more bytes.
bool DiffDocumentBuilder::hasUnreadLine() const {
    return memchr(m_bytes.constData() + m_pos, '\n', size_t(m_bytes.size() - m_pos)) != nullptr;
}

qsizetype DiffDocumentBuilder::readLines(qsizetype maxLines) {
    const char* data = m_bytes.constData();
    const qsizetype size = m_bytes.size();
    qsizetype read = 0;
    while (read < maxLines && m_pos < size) {
        if (m_lines >= m_cap) {
            // Past the cap lines are only counted; the first of them may still be where
            // the shown part ends.
            const char* newline = static_cast<const char*>(memchr(data + m_pos, '\n', size_t(size - m_pos)));
            if (!newline)
                break;
            // Only the first line past the cap can become a boundary, so a cut there falls exactly
            // at the cap. Lines past the cap are never decoded, so they affect neither validUtf8
            // nor the widths.
            if (m_lines == m_cap) {
                const QByteArrayView line(data + m_pos, newline - data - m_pos);
                const bool hunkStart = line.startsWith("@@");
                if (hunkStart || line.startsWith("diff ")) {
                    m_hunkBeforeBoundary = m_hunkBeforeBoundary || m_sawHunk;
                    // The mark is taken without this line reaching the reader, and no later line
                    // reaches it either.
                    m_boundary = m_reader.mark();
                    m_boundaryLine = m_lines;
                }
            }
            m_pos = newline - data + 1;
            ++m_lines;
            ++read;
            continue;
        }
        // A batch of whole lines within the cap, decoded at once.
        const qsizetype want = std::min(maxLines - read, m_cap - m_lines);
        qsizetype end = m_pos;
        qsizetype count = 0;
        while (count < want) {
            const char* newline = static_cast<const char*>(memchr(data + end, '\n', size_t(size - end)));
            if (!newline)
                break;
            end = newline - data + 1;
            ++count;
        }
        // No whole line is waiting: the fragment stays until more bytes arrive or finish adds a
        // line break.
        if (count == 0)
            break;
        // Each batch ends at a '\n', which never falls inside a multi-byte UTF-8 sequence, and the
        // decoder keeps every '\n'. The text therefore holds exactly count line breaks.
        const QString text = m_decoder(QByteArrayView(data + m_pos, end - m_pos));
        qsizetype from = 0;
        for (qsizetype n = 0; n < count; ++n) {
            const qsizetype newline = text.indexOf(u'\n', from);
            // Each line is passed without its '\n', while a '\r' before it stays.
            readLine(QStringView(text).mid(from, newline - from));
            from = newline + 1;
        }
        // m_shownBytes advances only here, so it ends at the last line within the cap.
        m_pos = m_shownBytes = end;
        read += count;
    }
    return read;
}

void DiffDocumentBuilder::countWidth(QStringView text) {
    m_widest = std::max(m_widest, DiffText::displayColumns(text));
}

void DiffDocumentBuilder::readLine(QStringView line) {
    // The last hunk or file that begins within the cap is where a long diff is cut.
    const bool hunkStart = line.startsWith(u"@@");
    if (hunkStart || line.startsWith(u"diff ")) {
        // Set when a boundary follows a hunk that had already begun, so a cut there keeps at least
        // one whole hunk. m_sawHunk is updated after this, so the first hunk's own header does not
        // count; for "diff", "@@", "+x", "@@" it turns true at the second "@@".
        m_hunkBeforeBoundary = m_hunkBeforeBoundary || m_sawHunk;
        m_sawHunk = m_sawHunk || hunkStart;
        m_boundary = m_reader.mark();
        m_boundaryLine = m_lines;
    }
    ++m_lines;
    // A combined diff's "@@@" hunks and two-column markers are no unified diff.
    if (!m_combined && isCombinedStart(line)) {
        m_combined = true;
        // Raw collection goes on only if it already holds every earlier line. Once it was dropped
        // after a plain diff began, finish decodes the shown bytes again.
        m_collectRaw = m_raw.size() == m_lines - 1;
    }
    if (!m_leadDone) {
        if (isLeadEnd(line)) {
            m_leadDone = true;
        } else {
            m_lead.append(line.toString());
            m_leadWidest = std::max(m_leadWidest, DiffText::displayColumns(line));
        }
    }
    if (m_collectRaw) {
        m_raw.append(line.toString());
        m_rawWidest = std::max(m_rawWidest, DiffText::displayColumns(line));
    }
    // Combined lines never reach the reader, and from here on added and removed stop counting.
    if (m_combined)
        return;
    // Null for header and preamble lines, which are not counted; hunk headers add no width.
    if (const DiffLine* added = m_reader.addLine(line)) {
        if (added->kind == DiffLineKind::added)
            ++m_added;
        else if (added->kind == DiffLineKind::removed)
            ++m_removed;
        if (added->kind != DiffLineKind::hunkHeader)
            countWidth(added->text);
    }
    if (m_collectRaw && m_reader.hasContent()) {
        // A diff: only the lines before its first file are shown as they are.
        m_collectRaw = false;
        m_raw = {};
    }
}

std::shared_ptr<const DiffDocument> DiffDocumentBuilder::snapshot() const {
    auto doc = std::make_shared<DiffDocument>();
    // Holds bytes only through the last line read, leaving out a partial line.
    doc->bytes = m_bytes.left(m_pos);
    doc->complete = false;
    doc->stream = m_stream;
    // Both counts are equal and capped at m_cap, so an incomplete document never reports itself as
    // capped.
    doc->totalLines = doc->shownLines = std::min(m_lines, m_cap);
    doc->validUtf8 = !m_decoder.hasError();
    doc->combined = m_combined;
    if (!m_combined)
        doc->files = m_reader.snapshot();
    int widest = m_widest;
    // A raw document takes only the raw width; otherwise the lead's width is added once the lead
    // is known whole.
    if (doc->showsRaw()) {
        doc->rawLines = m_raw;
        widest = m_rawWidest;
    } else if (m_leadDone) {
        doc->rawLines = m_lead;
        widest = std::max(widest, m_leadWidest);
    }
    doc->added = m_added;
    doc->removed = m_removed;
    doc->maxColumns = widest;
    return doc;
}

std::shared_ptr<const DiffDocument> DiffDocumentBuilder::finish() {
    readLines(std::numeric_limits<qsizetype>::max());
    if (m_pos < m_bytes.size()) {
        // A last line without a line break.
        m_bytes.append('\n');
        readLines(1);
        m_bytes.chop(1);
        // readLines set both offsets past the added byte, so they are pulled back to the real
        // size. With "a\nb", m_pos goes 2, then 4, then 3.
        m_pos = std::min(m_pos, m_bytes.size());
        m_shownBytes = std::min(m_shownBytes, m_bytes.size());
    }
    auto doc = std::make_shared<DiffDocument>();
    // Keeps every byte, those past the cap included.
    doc->bytes = m_bytes;
    doc->stream = m_stream;
    if (m_bytes.isEmpty())
        return doc;
    doc->totalLines = m_lines;
    doc->validUtf8 = !m_decoder.hasError();
    doc->combined = m_combined;
    bool recount = false;
    qsizetype shown = m_lines;
    if (m_lines <= m_cap) {
        doc->files = m_combined ? QList<DiffFile>() : m_reader.finish();
    } else if (m_hunkBeforeBoundary) {
        shown = m_boundaryLine;
        doc->files = m_combined ? QList<DiffFile>() : m_reader.finishAt(m_boundary);
        recount = true;
    } else {
        // Not one whole hunk fits: show the cap's worth of the first one.
        shown = m_cap;
        doc->files = m_combined ? QList<DiffFile>() : m_reader.finish();
        doc->lastHunkCut = true;
    }
    doc->shownLines = shown;
    int widest = m_widest;
    if (doc->showsRaw()) {
        // Uses a fresh decoder, since the builder's decoder has already moved past these bytes.
        if (!m_collectRaw || m_raw.size() < shown) {
            // Became raw after its lines were read (a combined diff after a plain one).
            QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
            m_raw = splitLines(decoder(QByteArrayView(m_bytes.constData(), m_shownBytes)));
        }
        // Raw lines can run past a boundary cut, so they are trimmed to the shown count.
        m_raw.resize(std::min(m_raw.size(), shown));
        doc->rawLines = std::move(m_raw);
        recount = true;
    } else if (m_leadDone) {
        doc->rawLines = std::move(m_lead);
        widest = std::max(widest, m_leadWidest);
    }
    if (recount) {
        // Recounts from the document's own lines so that the totals and width match what is shown.
        widest = 0;
        doc->added = doc->removed = 0;
        for (const QString& line : doc->rawLines)
            widest = std::max(widest, DiffText::displayColumns(line));
        for (const DiffFile& file : doc->files) {
            for (const DiffHunk& hunk : file.hunks) {
                for (const DiffLine& line : hunk.lines) {
                    if (line.kind == DiffLineKind::added)
                        ++doc->added;
                    else if (line.kind == DiffLineKind::removed)
                        ++doc->removed;
                    if (line.kind != DiffLineKind::hunkHeader)
                        widest = std::max(widest, DiffText::displayColumns(line.text));
                }
            }
        }
    } else {
        // The counts gathered while reading already cover exactly the shown lines.
        doc->added = m_added;
        doc->removed = m_removed;
    }
    doc->maxColumns = widest;
    return doc;
}

namespace DiffText {

int displayColumns(QStringView line) {
    int columns = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t c = line[i].unicode();
        if (c == u'\t') {
            // A tab advances to the next multiple of tabWidth: at column 5 it adds 3 and lands on
            // 8.
            columns += tabWidth - columns % tabWidth;
            continue;
        }
        // A surrogate pair counts as one code point, while a lone surrogate counts as one column
        // by itself.
        if (QChar::isHighSurrogate(c) && i + 1 < line.size() && line[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(line[i], line[i + 1]);
            ++i;
        }
        columns += isWide(c) ? 2 : 1;
    }
    return columns;
}

QString filesSummary(int files, int added, int removed) {
    if (files == 0)
        return {};
    // The minus is U+2212, and "s" is added for any count but 1.
    return QStringLiteral("%1 file%2   +%3 \u2212%4")
        .arg(files)
        .arg(files == 1 ? QString() : QStringLiteral("s"))
        .arg(added)
        .arg(removed);
}

QString hunkCount(int hunks) {
    return QStringLiteral("%1 hunk%2").arg(hunks).arg(hunks == 1 ? QString() : QStringLiteral("s"));
}

QString fileTitle(const DiffFile& file) {
    const QString path = file.path.isEmpty() ? QStringLiteral("(diff)") : file.path;
    // The first "rename from " or "copy from " line that carries a name puts the unquoted source
    // path before the new one.
    for (const DiffLine& line : file.preamble) {
        for (const QLatin1String prefix : {QLatin1String("rename from "), QLatin1String("copy from ")}) {
            if (line.text.startsWith(prefix) && line.text.size() > prefix.size())
                return DiffParser::unquotePath(QStringView(line.text).mid(prefix.size())) +
                       QStringLiteral(" \u2192 ") + path;
        }
    }
    return path;
}

QString tooLargeNote(qsizetype shown, qsizetype total) {
    return QStringLiteral("Diff too large: showing %1 of %2 lines.").arg(shown).arg(total);
}

} // namespace DiffText
