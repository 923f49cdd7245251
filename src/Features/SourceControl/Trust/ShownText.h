#pragma once

#include "RepositoryPrograms.h"

namespace RepositoryPrograms {

// `text` as `visible` shows it, in double quotes, with the passwords of its addresses hidden.
QString quoted(const QString& text);

} // namespace RepositoryPrograms
