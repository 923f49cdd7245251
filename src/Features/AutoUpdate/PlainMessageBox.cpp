/*
 * Fills a message box with the application title, an icon and two texts, then switches every label
 * the box holds to plain text.
 */
#include "PlainMessageBox.h"

#include <QLabel>

void preparePlainMessageBox(QMessageBox& box, QMessageBox::Icon icon, const QString& text,
                            const QString& informativeText) {
    box.setIcon(icon);
    box.setWindowTitle(QStringLiteral("KelvoStudio"));
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(informativeText);
    // The informative label does not follow setTextFormat.
    for (QLabel* label : box.findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
}
