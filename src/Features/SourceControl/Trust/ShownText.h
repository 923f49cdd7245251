#pragma once

#include "RepositoryPrograms.h"

namespace RepositoryPrograms {

// `text` as `visible` shows it, in double quotes.
QString quoted(const QString& text);

} // namespace RepositoryPrograms
