/*
 * Helpers for workbench labels: plain-text construction, a palette-following secondary colour, and
 * bidirectional isolation.
 */
#include "Labels.h"

#include "Style/PaletteFollow.h"
#include "Style/SystemColors.h"

#include <QLabel>

namespace Labels {

QLabel* plain(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void useSecondaryColour(QWidget* widget) {
    PaletteFollow::keepRole(widget, QPalette::WindowText, SystemColors::secondary);
}

QString isolated(const QString& text) {
    // U+2068 opens a first-strong isolate and U+2069 closes it; empty text yields just the two
    // marks.
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace Labels
