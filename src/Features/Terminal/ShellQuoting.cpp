#include "ShellQuoting.h"

namespace ShellQuoting {

namespace {
bool isPlainWordChar(QChar c, bool first) {
    const char16_t u = c.unicode();
    if ((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9'))
        return true;
    switch (u) {
    case u'@':
    case u'%':
    case u'+':
    case u':':
    case u',':
    case u'.':
    case u'/':
    case u'_':
    case u'-':
        return true;
    case u'=': // "=name" at the start of a word is an expansion in zsh
        return !first;
    default:
        return false;
    }
}
} // namespace

QString quote(const QString& word) {
    bool plain = !word.isEmpty();
    for (qsizetype i = 0; plain && i < word.size(); ++i)
        plain = isPlainWordChar(word[i], i == 0);
    if (plain)
        return word;
    QString quoted = word;
    quoted.replace(QLatin1Char('\''), QLatin1String("'\\''"));
    return QLatin1Char('\'') + quoted + QLatin1Char('\'');
}

} // namespace ShellQuoting
