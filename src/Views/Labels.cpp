#include "Labels.h"

#include "Style/SystemColors.h"

#include <QLabel>

namespace Labels {

QLabel* plain(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

void useSecondaryColour(QWidget* widget) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, SystemColors::secondary(p));
    widget->setPalette(p);
}

QString isolated(const QString& text) {
    return QChar(0x2068) + text + QChar(0x2069);
}

} // namespace Labels
