// Any bytes read as a diff lay out in both modes with rows that point at real lines, and
// every hunk that may be applied cuts a patch.
#include "Features/SourceControl/DiffRows.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0)
        return 0;
    // The first byte picks a small line cap, so cutting is exercised too.
    const qsizetype cap = 1 + data[0] % 64;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    const auto doc = DiffDocument::read(bytes, cap);
    if (doc->shownLines > doc->totalLines || doc->shownLines > cap)
        abort();
    QSet<QUuid> collapsed;
    for (const DiffFile& file : doc->files) {
        if (!file.hunks.isEmpty())
            collapsed.insert(file.hunks.first().id);
    }
    for (DiffViewMode mode : {DiffViewMode::unified, DiffViewMode::sideBySide}) {
        for (const QSet<QUuid>& set : {QSet<QUuid>(), collapsed}) {
            const DiffRowList list = DiffRows::build(*doc, mode, set);
            for (const DiffRow& row : list.rows) {
                if (row.kind != DiffRowKind::line && row.kind != DiffRowKind::pair)
                    continue;
                const DiffHunk& hunk = doc->files.at(row.file).hunks.at(row.hunk);
                if (row.oldLine >= hunk.lines.size() || row.newLine >= hunk.lines.size())
                    abort();
                if (row.kind == DiffRowKind::line && row.oldLine < 0)
                    abort();
            }
        }
    }
    for (int f = 0; f < doc->files.size(); ++f) {
        for (int h = 0; h < doc->files[f].hunks.size(); ++h) {
            if (doc->canApply(f, h) && !doc->files[f].patch(h))
                abort();
        }
    }
    return 0;
}
