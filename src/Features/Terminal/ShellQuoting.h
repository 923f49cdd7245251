#pragma once

#include <QString>

namespace ShellQuoting {

// `word` as one shell word that means exactly itself: unchanged when it holds nothing the
// shell would read specially, else in single quotes (a quote inside becomes '\'').
QString quote(const QString& word);

} // namespace ShellQuoting
