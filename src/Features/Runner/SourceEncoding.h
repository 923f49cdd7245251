#pragma once

#include <QString>
#include <QStringView>
#include <optional>

// Some languages let a source file name its own encoding (Python's "# coding: utf-7" on line 1
// or 2, Ruby's magic comment and its -K, -E and --encoding switches on a "#!" line, PHP's
// declare(encoding=...)). The editor shows and saves UTF-8, so
// code that declares any other encoding would run as other text than the user sees: bytes the
// editor shows as harmless characters can become line breaks and statements. Such code is not run.
namespace SourceEncoding {

struct Declaration {
    QString encoding; // as written, or the encoding a Ruby -K letter stands for
    int line = 1;     // where it stands, counted from 1
};

// The encoding `code` declares for the interpreter of the lower-cased file extension (without
// its dot), when that is not UTF-8; none when the language has no such declaration, the code
// declares none, or it declares UTF-8 under any of its names. It looks a little wider than the
// interpreters do (any comment on the first two lines, whatever line breaks they end with; for
// Ruby also every "#!" line and the line after it; for PHP every declare, whatever comments
// stand between its words, and any value but a quoted UTF-8 name), so that no declaration an
// interpreter honours is missed.
std::optional<Declaration> foreignDeclaration(QStringView code, QStringView extension);

// Whether an encoding name means UTF-8 ("utf-8", "UTF8", "utf_8", "utf-8-unix", ...).
bool isUtf8Name(QStringView name);

// Why such code is not run, for a question or the Output tab: names the encoding and its line.
QString refusalText(const Declaration& declaration, const QString& languageName);

} // namespace SourceEncoding
