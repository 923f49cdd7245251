#pragma once

#include "GitRecords.h"

#include <QList>
#include <QString>
#include <optional>

namespace DiffSource {

// The path `path` was renamed or copied from on the side a diff shows (the index for
// `staged`, else the work tree), as the status list says; none for any other change.
// A source whose name is not UTF-8 is left out: its text may name another file.
std::optional<QString> renameSource(const QList<GitFileStatus>& status, const QString& path, bool staged);

} // namespace DiffSource
