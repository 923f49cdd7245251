#pragma once

#include <QByteArray>

namespace kelvotest {

// About 2 MB of Python: over the size a file is read and saved beside the window at.
inline QByteArray largePythonText() {
    QByteArray text;
    for (int i = 0; i < 60000; ++i)
        text += "print('a line of the large file') # " + QByteArray::number(i) + "\n";
    return text;
}

} // namespace kelvotest
