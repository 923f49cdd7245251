#pragma once

#include <QString>
#include <functional>

// Plain lines the application prints on standard output ("Error saving: ...")
// and lines it writes to the system log (the steps of opening a file).
// Tests replace either sink to read what was written.
namespace Console {

using Sink = std::function<void(const QString& line)>;

void print(const QString& line);
void setSink(Sink sink); // an empty sink restores standard output

} // namespace Console

namespace SystemLog {

void log(const QString& line);
void setSink(Console::Sink sink); // an empty sink restores the default (standard error)

} // namespace SystemLog
