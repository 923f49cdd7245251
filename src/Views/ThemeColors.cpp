#include "ThemeColors.h"

// Until the theme service is in, the workbench paints with Monokai's colours.
namespace ThemeColors {

QColor background() {
    return QColor::fromRgbF(0.153f, 0.157f, 0.133f);
}

QColor text() {
    return QColor::fromRgbF(0.973f, 0.973f, 0.949f);
}

QColor gutter() {
    return QColor::fromRgbF(0.188f, 0.192f, 0.165f);
}

void observe(const QObject*, std::function<void()>) {}

} // namespace ThemeColors
