#pragma once

#include "Models/Language.h"
#include "Style/SystemColors.h"

#include <QString>
#include <optional>

// How a language is pictured in the tab bar and the status bar.
namespace LanguageSymbol {

QString symbolName(Language language);
// The badge colour; none means the secondary text colour.
std::optional<SystemColor> color(Language language);

} // namespace LanguageSymbol
