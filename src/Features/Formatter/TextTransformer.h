#pragma once

#include <QString>
#include <QStringList>

// The whole-text transforms of the Transform menu and the toolbar.
enum class TextTransform { upperCase, lowerCase, titleCase, camelCase, snakeCase };

// Whole-text transforms: each takes a document's full text and returns the new full text.
namespace TextTransformer {

// Sorts the lines case-insensitively in the current locale's order; equal lines keep
// their order. A CR LF pair is one line break, and the breaks stay where they were, so
// a text keeps its line-break style; a final line break stays at the end. Breaks are
// never placed so that two of them read back as one.
QString sortLines(const QString& text, bool ascending);

// Words: split at lower-to-upper case steps ("helloWorld"), "_", "-", spaces and tabs.
QStringList splitIntoWords(const QString& text);
QString toCamelCase(const QString& text);
QString toSnakeCase(const QString& text);

// Unicode default case mappings, independent of the locale ("straße" -> "STRASSE").
QString toUpperCase(const QString& text);
QString toLowerCase(const QString& text);
// Every run between spaces, tabs and line breaks: first character upper case, the rest lower.
QString toTitleCase(const QString& text);

QString apply(TextTransform transform, const QString& text);

} // namespace TextTransformer
