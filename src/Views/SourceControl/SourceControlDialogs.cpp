#include "SourceControlDialogs.h"

#include "ConfirmationDialog.h"

#include "Features/AutoUpdate/PlainMessageBox.h"
#include "Services/Trash.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

bool SourceControlDialogs::moveToTrash(const QString& path, QString* error) {
    return Trash::moveToTrash(path, error);
}

int SourceControlDialogs::ask(const ConfirmationRequest& request, QWidget* parent) {
    ConfirmationDialog dialog(request, parent);
    dialog.exec();
    return dialog.chosen();
}

bool SystemSourceControlDialogs::confirm(const Confirmation& confirmation, QWidget* parent) {
    QMessageBox box(parent);
    preparePlainMessageBox(box, QMessageBox::Warning, confirmation.text, confirmation.informativeText);
    QString label = confirmation.confirmLabel;
    auto* destructive =
        box.addButton(label.replace(u'&', QStringLiteral("&&")), QMessageBox::DestructiveRole);
    auto* cancel = box.addButton(QMessageBox::Cancel);
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    return box.clickedButton() == destructive;
}

void SystemSourceControlDialogs::copyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

SystemSourceControlDialogs& SystemSourceControlDialogs::shared() {
    static SystemSourceControlDialogs dialogs;
    return dialogs;
}
