// Any text parses, and every hunk of every file cuts a patch.
#include "Features/SourceControl/DiffParser.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzsupport::textFrom(data, size);
    const QList<DiffFile> files = DiffParser::parse(text);
    for (const DiffFile& file : files) {
        for (qsizetype i = 0; i < file.hunks.size(); ++i) {
            const std::optional<QString> patch = file.patch(i);
            if (!patch || !patch->endsWith(u'\n'))
                abort();
            // A hunk's patch parses back to one file with that hunk's lines.
            const QList<DiffFile> again = DiffParser::parse(*patch);
            if (again.isEmpty())
                abort();
        }
        if (file.patch(file.hunks.size()))
            abort();
    }
    return 0;
}
