#pragma once

#include <QStringList>

// The word lists of the keyword rules, each in its fixed order.
namespace SyntaxWords {

const QStringList& swiftKeywords();
const QStringList& swiftTypes();
const QStringList& pythonKeywords();
const QStringList& pythonBuiltIns();
const QStringList& javascriptKeywords();
const QStringList& shellWords();
const QStringList& goKeywords();
const QStringList& goTypes();
const QStringList& rustKeywords();
const QStringList& rustTypes();

} // namespace SyntaxWords
