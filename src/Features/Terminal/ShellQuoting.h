#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Shell words as the terminal writes them (completion) and reads them (its built-in commands):
// what quote() writes, words() reads back as the same text.
namespace ShellQuoting {

// `word` as one shell word that means exactly itself: unchanged when it holds nothing the
// shell would read specially, else in single quotes (a quote inside becomes '\'').
QString quote(const QString& word);

struct Word {
    QString text;            // with quotes and backslashes taken away
    qsizetype start = 0;     // where the word begins in the line
    bool plainTilde = false; // begins with an unquoted "~", which names the home folder
};

struct Words {
    QList<Word> words;
    // The line ends inside quotes or after a lone backslash: the last word is unfinished.
    bool open = false;
    // The line ends in an unquoted blank or tab, so a word that follows would be a new one.
    bool endsInBlank = false;
};

// The words of a command line, split at unquoted blanks and tabs: 'single quotes' keep every
// character, "double quotes" keep all but a backslash before " \ $ ` (which it makes plain), and a
// backslash outside quotes makes the next character plain. Nothing is expanded.
Words words(QStringView line);

} // namespace ShellQuoting
