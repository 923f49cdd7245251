#pragma once

#include <QList>
#include <QString>
#include <QStringView>

// Caseless matching by full case folding (Unicode's CaseFolding.txt, statuses C and F):
// "straße" and "STRASSE" match, and so do "İ" and "i̇", "ǅ" and "ǆ", the Kelvin sign and
// "k". Folding may change a text's length, so matches are given in the text's own units.
namespace CaseFolding {

// The full case folding of one character: one to three characters written to `out`, and
// their number.
int foldCharacter(char32_t c, char32_t out[3]);

// The full case folding of `text`. With `origin`, also where each unit of the result came
// from: the index in `text` of the character it folds from.
QString fold(QStringView text, QList<qsizetype>* origin = nullptr);

struct Match {
    qsizetype start = -1; // in the searched text's units; -1 for none
    qsizetype length = 0; // in the searched text's units (whole characters)
    bool found() const { return start >= 0; }
};

// The first place where `text` holds `foldedQuery` (a result of fold()) caselessly. A match
// covers whole characters: "s" does not match half of "ß".
Match find(QStringView text, QStringView foldedQuery);

// Whether `text` holds `query` caselessly; an empty query is found everywhere.
bool contains(QStringView text, QStringView query);

} // namespace CaseFolding
