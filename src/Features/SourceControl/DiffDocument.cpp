#include "DiffDocument.h"

#include "DiffParser.h"

#include <QStringDecoder>

namespace {

bool startsWith(const char* data, qsizetype size, QByteArrayView prefix) {
    return size >= prefix.size() && QByteArrayView(data, prefix.size()) == prefix;
}

// Where the shown part of `bytes` ends, and how many lines it holds.
struct Cut {
    qsizetype bytes = 0;
    qsizetype lines = 0;
    qsizetype totalLines = 0;
    bool insideHunk = false;
};

Cut findCut(const QByteArray& bytes, qsizetype lineCap) {
    Cut cut;
    const char* data = bytes.constData();
    const qsizetype size = bytes.size();
    // Start of the last hunk or file that begins at or before the cap, and its line.
    qsizetype boundaryByte = 0;
    qsizetype boundaryLine = 0;
    bool hunkBeforeBoundary = false; // a whole hunk ends before the boundary
    bool sawHunk = false;
    qsizetype capByte = size;
    qsizetype line = 0;
    for (qsizetype pos = 0; pos < size; ++line) {
        if (line == lineCap)
            capByte = pos;
        if (line <= lineCap) {
            const qsizetype rest = size - pos;
            const bool hunkStart = startsWith(data + pos, rest, "@@");
            if (hunkStart || startsWith(data + pos, rest, "diff ")) {
                hunkBeforeBoundary = hunkBeforeBoundary || sawHunk;
                sawHunk = sawHunk || hunkStart;
                boundaryByte = pos;
                boundaryLine = line;
            }
        }
        const char* newline = static_cast<const char*>(memchr(data + pos, '\n', size_t(size - pos)));
        pos = newline ? newline - data + 1 : size;
    }
    cut.totalLines = line;
    if (line <= lineCap) {
        cut.bytes = size;
        cut.lines = line;
    } else if (hunkBeforeBoundary) {
        cut.bytes = boundaryByte;
        cut.lines = boundaryLine;
    } else {
        // Not one whole hunk fits: show the cap's worth of the first one.
        cut.bytes = capByte;
        cut.lines = lineCap;
        cut.insideHunk = true;
    }
    return cut;
}

// The lines before the first file of a diff (git show's commit header); none when the
// text starts with its first file.
QStringList leadLines(QStringView text) {
    QStringList lines;
    for (QStringView line : text.tokenize(u'\n')) {
        if (line.startsWith(u"diff ") || line.startsWith(u"--- ") || line.startsWith(u"+++ ") ||
            line.startsWith(u"@@"))
            return lines;
        lines.append(line.toString());
    }
    return {};
}

bool isWide(char32_t c) {
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3) ||
           (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60) ||
           (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x1F300 && c <= 0x1FAFF) || (c >= 0x20000 && c <= 0x3FFFD);
}

} // namespace

bool DiffDocument::canApply(int fileIndex, int hunkIndex) const {
    if (!validUtf8 || combined || fileIndex < 0 || fileIndex >= files.size())
        return false;
    const DiffFile& file = files[fileIndex];
    if (hunkIndex < 0 || hunkIndex >= file.hunks.size())
        return false;
    return !(lastHunkCut && fileIndex == files.size() - 1 && hunkIndex == file.hunks.size() - 1);
}

std::shared_ptr<const DiffDocument> DiffDocument::read(const QByteArray& bytes, qsizetype lineCap) {
    auto doc = std::make_shared<DiffDocument>();
    doc->bytes = bytes;
    if (bytes.isEmpty())
        return doc;
    const Cut cut = findCut(bytes, lineCap);
    doc->totalLines = cut.totalLines;
    doc->shownLines = cut.lines;
    doc->lastHunkCut = cut.insideHunk;

    QStringDecoder decoder(QStringDecoder::Utf8, QStringConverter::Flag::ConvertInitialBom);
    const QString text = decoder(QByteArrayView(bytes.constData(), cut.bytes));
    doc->validUtf8 = !decoder.hasError();

    // A combined diff's "@@@" hunks and two-column markers are no unified diff.
    for (QStringView line : QStringView(text).tokenize(u'\n')) {
        if (line.startsWith(u"diff --cc ") || line.startsWith(u"diff --combined ")) {
            doc->combined = true;
            break;
        }
    }
    if (!doc->combined)
        doc->files = DiffParser::parse(text);

    int widest = 0;
    if (doc->showsRaw()) {
        doc->rawLines = text.split(u'\n');
        if (doc->rawLines.size() > 1 && doc->rawLines.last().isEmpty())
            doc->rawLines.removeLast();
    } else {
        doc->rawLines = leadLines(text);
    }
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
    doc->maxColumns = widest;
    return doc;
}

namespace DiffText {

int displayColumns(QStringView line) {
    int columns = 0;
    for (qsizetype i = 0; i < line.size(); ++i) {
        char32_t c = line[i].unicode();
        if (c == u'\t') {
            columns += tabWidth - columns % tabWidth;
            continue;
        }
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
    return QStringLiteral("%1 file%2   +%3 \u2212%4")
        .arg(files)
        .arg(files == 1 ? QString() : QStringLiteral("s"))
        .arg(added)
        .arg(removed);
}

QString hunkCount(int hunks) {
    return QStringLiteral("%1 hunk%2").arg(hunks).arg(hunks == 1 ? QString() : QStringLiteral("s"));
}

QString tooLargeNote(qsizetype shown, qsizetype total) {
    return QStringLiteral("Diff too large: showing %1 of %2 lines.").arg(shown).arg(total);
}

} // namespace DiffText
