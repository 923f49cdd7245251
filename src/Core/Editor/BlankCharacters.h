#pragma once

#include <QChar>
#include <QStringView>

// The blanks that trimming a line removes: tabs and space separators (U+0020, U+00A0,
// U+2000..U+200A ...), never line breaks.
inline bool isBlankCharacter(QChar c) {
    return c == u'\t' || c.category() == QChar::Separator_Space;
}

inline QStringView trimmedBlanks(QStringView line) {
    qsizetype begin = 0;
    qsizetype end = line.size();
    while (begin < end && isBlankCharacter(line[begin]))
        ++begin;
    while (end > begin && isBlankCharacter(line[end - 1]))
        --end;
    return line.mid(begin, end - begin);
}
