/*
 * Reads each colour from the current theme at every call, so no caller holds a stale colour after
 * the theme changes.
 */
#include "ThemeColors.h"

#include "Core/Editor/ThemeManager.h"

namespace ThemeColors {

QColor background() {
    return ThemeManager::shared().currentTheme().backgroundColor.toQColor();
}

QColor text() {
    return ThemeManager::shared().currentTheme().textColor.toQColor();
}

QColor gutter() {
    return ThemeManager::shared().currentTheme().gutterColor.toQColor();
}

void observe(const QObject* context, std::function<void()> onChange) {
    // Passing `context` as the receiver drops the connection once `context` is destroyed.
    QObject::connect(&ThemeManager::shared(), &ThemeManager::currentThemeChanged, context,
                     [onChange = std::move(onChange)] { onChange(); });
}

} // namespace ThemeColors
