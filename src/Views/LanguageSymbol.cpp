/*
 * Maps each language to the symbol name and badge colour that picture it; any language without its
 * own case falls to a generic document symbol and no colour.
 */
#include "LanguageSymbol.h"

namespace LanguageSymbol {

// Several languages share a symbol: Python, XML and HTML all get the angle-bracket glyph, and
// JavaScript and TypeScript share the braces.
QString symbolName(Language language) {
    switch (language) {
    case Language::swift:
        return QStringLiteral("swift");
    case Language::python:
    case Language::xml:
    case Language::html:
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    case Language::javascript:
    case Language::typescript:
        return QStringLiteral("curlybraces");
    case Language::json:
        return QStringLiteral("doc.text");
    case Language::css:
        return QStringLiteral("paintbrush");
    case Language::markdown:
        return QStringLiteral("doc.richtext");
    case Language::shell:
        return QStringLiteral("terminal");
    default:
        return QStringLiteral("doc");
    }
}

// The colour groups differ from the symbol groups: TypeScript sits with Python in blue while
// JavaScript gets yellow.
std::optional<SystemColor> color(Language language) {
    switch (language) {
    case Language::swift:
        return SystemColor::orange;
    case Language::python:
    case Language::typescript:
        return SystemColor::blue;
    case Language::javascript:
        return SystemColor::yellow;
    case Language::json:
    case Language::shell:
        return SystemColor::green;
    case Language::xml:
    case Language::html:
        return SystemColor::red;
    case Language::css:
        return SystemColor::purple;
    case Language::markdown:
        return SystemColor::cyan;
    default:
        return std::nullopt;
    }
}

} // namespace LanguageSymbol
