#pragma once

#include "CompletionItem.h"
#include "Models/Language.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QStringView>
#include <utility>

// The word lists and snippets the completion offers, and the pure steps around them:
// finding the word before the caret, ranking, and turning a snippet into plain text.
namespace CompletionTables {

// The language's keywords in table order (empty for a language without a list).
const QStringList& keywords(Language language);
// The snippets as (trigger, text) pairs, in table order; offered for every language.
const QList<std::pair<QString, QString>>& snippets();
// Length of the longest keyword or trigger: a longer word can match nothing.
int longestEntry();

// Start of the word that ends at `caret` in `text`: letters, marks, digits, "_" and "@".
// A surrogate half stops the walk. Looks back at most `limit` units: a start further back
// is reported as -1 (the word is longer than any entry).
int wordStart(QStringView text, int caret, int limit);

// 100 for a case-sensitive prefix, else 50 for a case-blind one, else 0; plus
// max(0, 20 - |length difference|).
int relevanceScore(const QString& candidate, const QString& prefix);

// Keywords of `language` then snippets whose lower-cased form begins with the lower-cased
// word, stably sorted by score (highest first), at most `limit`.
QList<CompletionItem> suggestions(const QString& word, Language language, int limit = 15);

// The text a confirmed item inserts: "${0}" dropped, "${n:text}" reduced to its text.
QString expandSnippet(const QString& snippet);

} // namespace CompletionTables
