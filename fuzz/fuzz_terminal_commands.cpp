// The terminal's reading of a typed command line, for any text after a built-in's name:
// "export" sets exactly the name before the first "=" to the text after it (its shell words
// joined with one blank), "cd" only ever lands in an existing folder, every command enters the
// history as typed; a completed word, read back as the shell would read it, names an entry
// of the folder that starts with what was typed; a quoted word reads back as itself.
#include "Features/Terminal/ShellQuoting.h"
#include "Features/Terminal/TerminalSession.h"
#include "FuzzSupport.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <cstddef>
#include <cstdint>

namespace {

// A word as a POSIX shell reads it, for the quoting ShellQuoting uses: bare, or single
// quotes with '\'' for a quote. None for any other form.
std::optional<QString> readShellWord(const QString& word) {
    if (!word.startsWith(u'\''))
        return word;
    QString out;
    qsizetype i = 0;
    while (i < word.size()) {
        if (word[i] == u'\'') {
            const qsizetype close = word.indexOf(u'\'', i + 1);
            if (close < 0)
                return std::nullopt;
            out += QStringView(word).mid(i + 1, close - i - 1);
            i = close + 1;
        } else if (QStringView(word).mid(i).startsWith(u"\\'")) {
            out += u'\'';
            i += 2;
        } else {
            return std::nullopt;
        }
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzzsupport::application<QApplication>();
    static QTemporaryDir dir;
    static const bool made = QDir().mkpath(dir.path() + "/sub dir") &&
                             QFile(dir.path() + "/it's.txt").open(QIODevice::WriteOnly) &&
                             QFile(dir.path() + "/sub dir/a b").open(QIODevice::WriteOnly);
    fuzzsupport::check(made);
    const QString text = fuzzsupport::textFrom(data, size);

    const QString quoted = ShellQuoting::quote(text);
    fuzzsupport::check(readShellWord(quoted) == text);

    TerminalSession session;
    session.executeCommand(QStringLiteral("cd ") + dir.path());
    fuzzsupport::check(session.currentDirectory() == QDir::cleanPath(dir.path()));

    // A line that ends inside quotes is the shell's to read: a fuzz target starts no shell.
    const QString exported = QStringLiteral("export ") + text;
    const ShellQuoting::Words exportWords = ShellQuoting::words(exported);
    if (exportWords.open)
        return 0;
    const QMap<QString, QString> before = session.environment();
    session.executeCommand(exported);
    QStringList parts;
    for (qsizetype i = 1; i < exportWords.words.size(); ++i)
        parts.append(exportWords.words[i].text);
    const QString assignment = parts.join(u' ');
    const qsizetype equals = assignment.indexOf(u'=');
    if (equals >= 0) {
        fuzzsupport::check(session.environment().value(assignment.left(equals)) ==
                           assignment.mid(equals + 1));
        fuzzsupport::check(session.environment().size() <= before.size() + 1);
    } else if (!parts.isEmpty()) {
        fuzzsupport::check(session.environment() == before);
    }

    session.executeCommand(QStringLiteral("cd ") + text);
    fuzzsupport::check(QFileInfo(session.currentDirectory()).isDir());
    fuzzsupport::check(session.history().size() == 3 && session.history()[2] == QStringLiteral("cd ") + text);

    session.executeCommand(QStringLiteral("cd ") + dir.path());
    const std::optional<QString> completed = session.getTabCompletion(text);
    if (completed) {
        // The last word as the built-ins read it (split at blanks and tabs, quotes taken away)
        // is replaced by one word that reads back, by the built-ins and by a POSIX shell, as a
        // path that starts with what was typed.
        const ShellQuoting::Words typed = ShellQuoting::words(text);
        qsizetype start = text.size();
        QString word;
        if (!typed.words.isEmpty() && !typed.endsInBlank) {
            start = typed.words.last().start;
            word = typed.words.last().text;
        }
        fuzzsupport::check(completed->left(start) == text.left(start));
        const QString written = completed->mid(start);
        const ShellQuoting::Words back = ShellQuoting::words(written);
        fuzzsupport::check(!back.open && back.words.size() == 1);
        const QString path = back.words.first().text;
        if (!written.startsWith(QLatin1String("~/")))
            fuzzsupport::check(readShellWord(written) == path);
        const QString folderPart = word.left(word.lastIndexOf(u'/') + 1);
        fuzzsupport::check(path.startsWith(folderPart));
        fuzzsupport::check(path.mid(folderPart.size()).startsWith(word.mid(folderPart.size())));
    }
    return 0;
}
