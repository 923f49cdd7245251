#pragma once

#include "Services/TextUtilities.h"

#include <QString>

class QLabel;
class QWidget;

// Labels of the workbench: outside text is always shown as plain text.
namespace Labels {

QLabel* plain(const QString& text, QWidget* parent);
// A tooltip that shows `text` literally ("<b>" stays "<b>").
using TextUtilities::plainToolTip;
// `text` between first-strong isolate marks, so a right-to-left name does not reorder
// the text around it.
QString isolated(const QString& text);
// Draws the widget's text in the secondary colour of the appearance it is in, also after a
// switch of appearance.
void useSecondaryColour(QWidget* widget);

} // namespace Labels
