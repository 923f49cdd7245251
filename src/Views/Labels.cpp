#include "Labels.h"

#include "Style/SystemColors.h"

#include <QLabel>
#include <QTextDocument>

namespace Labels {

QLabel* plain(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    return label;
}

QString plainToolTip(const QString& text) {
    return Qt::convertFromPlainText(text, Qt::WhiteSpaceNoWrap);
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
