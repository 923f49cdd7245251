/*
 * Shows the panel's modal questions and keeps the open ones in a static list of QPointers, so that
 * closeQuestions can reject them all. ask and confirm each create a question on the heap, track it
 * and run it modally. A guarded pointer then tells whether it outlived its parent before its
 * answer is read and it is deleted.
 */
#include "SourceControlDialogs.h"

#include "ConfirmationDialog.h"

#include "Features/AutoUpdate/PlainMessageBox.h"
#include "Services/Trash.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>

namespace {
QList<QPointer<QWidget>>& openQuestions() {
    static QList<QPointer<QWidget>> questions;
    return questions;
}
} // namespace

void SourceControlDialogs::track(QWidget* question) {
    // Entries for questions already destroyed read as null and are dropped here, so the list does
    // not grow with old questions.
    openQuestions().removeAll(nullptr);
    openQuestions().append(question);
}

void SourceControlDialogs::closeQuestions() {
    // The list is copied and emptied before rejecting, so the loop walks a list that nothing else
    // changes.
    const QList<QPointer<QWidget>> questions = openQuestions();
    openQuestions().clear();
    for (const QPointer<QWidget>& question : questions) {
        // Only dialogs are rejected. reject() ends their exec(), and their callers see a cancel.
        if (auto* dialog = qobject_cast<QDialog*>(question.data()))
            dialog->reject();
    }
}

bool SourceControlDialogs::moveToTrash(const QString& path, QString* error) {
    return Trash::moveToTrash(path, error);
}

// The questions live on the heap: their parent may go while they are open (the tab that
// asked is rebuilt when the repository closes), and takes them along.
int SourceControlDialogs::ask(const ConfirmationRequest& request, QWidget* parent) {
    QPointer<ConfirmationDialog> dialog = new ConfirmationDialog(request, parent);
    track(dialog);
    dialog->exec();
    // The parent took the dialog with it while it was open, so the answer counts as none.
    if (!dialog)
        return -1;
    const int chosen = dialog->chosen();
    delete dialog;
    return chosen;
}

bool SystemSourceControlDialogs::confirm(const Confirmation& confirmation, QWidget* parent) {
    QPointer<QMessageBox> box = new QMessageBox(parent);
    preparePlainMessageBox(*box, QMessageBox::Warning, confirmation.text, confirmation.informativeText);
    QString label = confirmation.confirmLabel;
    auto* destructive =
        box->addButton(label.replace(u'&', QStringLiteral("&&")), QMessageBox::DestructiveRole);
    auto* cancel = box->addButton(QMessageBox::Cancel);
    // Cancel is both default and escape button, so Return and Escape never confirm.
    box->setDefaultButton(cancel);
    box->setEscapeButton(cancel);
    track(box);
    box->exec();
    if (!box)
        return false;
    // Any close other than clicking the destructive button, including a reject from
    // closeQuestions, gives false.
    const bool chosen = box->clickedButton() == destructive;
    delete box;
    return chosen;
}

void SystemSourceControlDialogs::copyToClipboard(const QString& text) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    clipboard->clear();
    clipboard->setText(text);
}

SystemSourceControlDialogs& SystemSourceControlDialogs::shared() {
    // A single instance, created on first use.
    static SystemSourceControlDialogs dialogs;
    return dialogs;
}
