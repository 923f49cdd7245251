#pragma once

#include <QString>

// Appends to a text that may grow to many megabytes piece by piece (program output).
// The buffer grows geometrically, so appending stays linear overall, and a large buffer
// asks the kernel for huge pages before it is first written: on machines where a fresh
// page costs microseconds to fault in, this is what decides the speed of a long run.
void appendGrowing(QString& buffer, QStringView piece);
