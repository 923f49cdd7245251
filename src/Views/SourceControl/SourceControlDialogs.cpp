#include "SourceControlDialogs.h"

#include "Features/AutoUpdate/PlainMessageBox.h"
#include "Services/Trash.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPushButton>

namespace {
int cancelIndex(const ConfirmationRequest& request) {
    for (int i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].role == ConfirmationButton::Role::cancel)
            return i;
    return -1;
}
} // namespace

bool SourceControlDialogs::moveToTrash(const QString& path, QString* error) {
    return Trash::moveToTrash(path, error);
}

int SourceControlDialogs::ask(const ConfirmationRequest& request, QWidget* parent) {
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("KelvoStudio"));
    box.setTextFormat(Qt::PlainText);
    box.setText(request.title);
    if (!request.message.isEmpty())
        box.setInformativeText(request.message.toHtmlEscaped());
    QList<QPushButton*> buttons;
    for (const ConfirmationButton& b : request.buttons) {
        QString label = b.text;
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const auto role = b.role == ConfirmationButton::Role::cancel        ? QMessageBox::RejectRole
                          : b.role == ConfirmationButton::Role::destructive ? QMessageBox::DestructiveRole
                                                                            : QMessageBox::AcceptRole;
        QPushButton* button = box.addButton(label, role);
        button->setAutoDefault(false);
        buttons << button;
    }
    const int cancel = cancelIndex(request);
    const int preferred = request.defaultButton >= 0 ? request.defaultButton : cancel;
    if (preferred >= 0 && preferred < buttons.size())
        box.setDefaultButton(buttons[preferred]);
    if (cancel >= 0)
        box.setEscapeButton(buttons[cancel]);
    box.exec();
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    return chosen >= 0 ? chosen : cancel;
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
