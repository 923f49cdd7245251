#pragma once

#include <QMessageBox>
#include <QString>

// Fills a message box whose texts may carry outside text (paths, feed contents, network
// errors): every label shows plain text, never markup.
void preparePlainMessageBox(QMessageBox& box, QMessageBox::Icon icon, const QString& text,
                            const QString& informativeText);
