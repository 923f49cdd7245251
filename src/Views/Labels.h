#pragma once

#include <QString>

class QLabel;
class QWidget;

// Labels of the workbench: outside text is always shown as plain text.
namespace Labels {

QLabel* plain(const QString& text, QWidget* parent);
// Draws the widget's text in the secondary colour.
void useSecondaryColour(QWidget* widget);

} // namespace Labels
