#pragma once

#include <QString>
#include <QStringView>

class QFont;

// Fields of a lesson link (its title, slug and variable names) and names read from a program's
// output can be as long as a link or an output buffer. The panel lays out only what fits its
// column: a field is cut to a bound before it is made a line, then fitted to its place.
namespace LessonFieldText {

// More than any line of the panel holds in its narrowest font.
inline constexpr qsizetype shownLimit = 300;
// A tooltip gives more of the field than its label, still on a few screen lines.
inline constexpr qsizetype toolTipLimit = 1000;

// At most `limit` characters of `text` (a surrogate pair is never split) as one plain line;
// "…" takes the place of what was cut. Only the characters kept are read.
QString line(QStringView text, qsizetype limit = shownLimit);

// `text` as it fits `maxLines` lines of `width` pixels when wrapped at word boundaries in
// `font`: the text itself when it fits, else its start with the last line shown elided. A word
// too long for a line ends the text there.
QString fitted(const QString& text, const QFont& font, int width, int maxLines = 1);

// How many characters fitted() has laid out since the program started: a count that shows
// that a long field is never laid out whole.
qsizetype laidOutCharacters();

// The tooltip that gives a field in full, up to toolTipLimit characters, as one plain line.
QString toolTip(QStringView text);

} // namespace LessonFieldText
