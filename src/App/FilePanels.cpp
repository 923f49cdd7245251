/*
 * Implements the real file pickers and questions with Qt's file dialogs and message boxes, each
 * parented to whichever window is active at the moment of the call. The open panel uses a
 * non-native dialog subclass whose accept lets existing folders be returned as choices. The save
 * panel offers filters built from the language list. Two private helpers build the warning boxes:
 * one with Save and Cancel, where Cancel is both default and Escape, and one with Save, Don't Save
 * and Cancel, where Save is default. The public questions only compose the wording and hand it to
 * one of these helpers. Each call blocks in the dialog's own event loop until it closes.
 */
#include "FilePanels.h"

#include "Models/Language.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>

namespace {

// The open panel takes files and folders alike: "Open" accepts a selected folder
// instead of entering it (double-clicking a folder still enters it).
class FilesAndFoldersDialog : public QFileDialog {
public:
    using QFileDialog::QFileDialog;

    void accept() override {
        const QStringList files = selectedFiles();
        // With nothing selected the dialog simply stays open.
        if (files.isEmpty())
            return;
        for (const QString& file : files) {
            // A path that does not exist, such as a typed name, goes through QFileDialog's own
            // handling.
            if (!QFileInfo::exists(file))
                return QFileDialog::accept();
        }
        // Calling QDialog::accept skips QFileDialog::accept, so a selection of existing paths,
        // folders among them, closes the dialog as the choice.
        QDialog::accept();
    }
};

} // namespace

QList<QUrl> DialogFilePanels::chooseFilesAndFolders() {
    FilesAndFoldersDialog dialog(QApplication::activeWindow());
    // The desktop's own dialog cannot pick files and folders in one go.
    dialog.setOption(QFileDialog::DontUseNativeDialog, true);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (dialog.exec() != QDialog::Accepted)
        return {};
    QList<QUrl> urls;
    // Each selected path becomes a file: URL, in the order the dialog reports them.
    for (const QString& file : dialog.selectedFiles())
        urls.append(QUrl::fromLocalFile(file));
    return urls;
}

// Builds one "Source Code" entry from every language's extension except plain text, JSON and XML,
// which have entries of their own. For example, if the remaining languages had extensions py and
// ts, the entry would read "Source Code (*.py *.ts)".
QStringList DialogFilePanels::saveNameFilters() {
    QStringList sourcePatterns;
    for (Language language : Languages::allCases()) {
        if (language == Language::plainText || language == Language::json || language == Language::xml)
            continue;
        sourcePatterns << QStringLiteral("*.") + Languages::fileExtension(language);
    }
    // Plain text comes first, so it is the filter the panel starts with.
    return {
        QStringLiteral("Plain Text (*.txt *.text)"),
        QStringLiteral("Source Code (%1)").arg(sourcePatterns.join(u' ')),
        QStringLiteral("JSON (*.json)"),
        QStringLiteral("XML (*.xml)"),
    };
}

std::optional<QUrl> DialogFilePanels::chooseSaveLocation() {
    // No name and no folder are preset, and the name is written as typed.
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setNameFilters(saveNameFilters());
    // An accepted dialog with no selected path is treated like a cancel; otherwise only the first
    // path is used.
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(dialog.selectedFiles().constFirst());
}

std::optional<QUrl> DialogFilePanels::chooseFolder() {
    QFileDialog dialog(QApplication::activeWindow());
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::Directory);
    // ShowDirsOnly hides files from the listing, so only a folder can be picked.
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return QUrl::fromLocalFile(dialog.selectedFiles().constFirst());
}

namespace {

// "Save" or "Cancel", Cancel the default: a question about writing where it may do harm.
bool askSaveOrCancel(const QString& text, const QString& informative) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(informative);
    // DestructiveRole marks Save as the risky choice. The result depends only on which button was
    // clicked, not on exec's return value.
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    // With Cancel as both default and escape button, pressing either Enter or Escape leaves the
    // file untouched.
    box.setDefaultButton(cancel);
    box.setEscapeButton(cancel);
    box.exec();
    // Closing the box any other way leaves clickedButton different from save, so the answer is
    // false.
    return box.clickedButton() == save;
}

// Save is the default, so Enter saves, while Escape cancels. Any outcome other than Save or Don't
// Save, including closing the box, counts as cancel.
UnsavedChangesAnswer askSaveDontSaveCancel(const QString& text, const QString& informative) {
    QMessageBox box(QApplication::activeWindow());
    box.setIcon(QMessageBox::Warning);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    box.setInformativeText(informative);
    QPushButton* save = box.addButton(QStringLiteral("Save"), QMessageBox::AcceptRole);
    QPushButton* dontSave = box.addButton(QStringLiteral("Don't Save"), QMessageBox::DestructiveRole);
    QPushButton* cancel = box.addButton(QStringLiteral("Cancel"), QMessageBox::RejectRole);
    box.setDefaultButton(save);
    box.setEscapeButton(cancel);
    box.exec();
    if (box.clickedButton() == save)
        return UnsavedChangesAnswer::save;
    if (box.clickedButton() == dontSave)
        return UnsavedChangesAnswer::dontSave;
    return UnsavedChangesAnswer::cancel;
}

} // namespace

bool DialogFilePanels::askToOverwriteChangedFile(const QString& documentName, const QString& changedBy) {
    // An empty changedBy is worded as "another program".
    return askSaveOrCancel(
        QStringLiteral("“%1” has been changed on disk by %2.")
            .arg(documentName, changedBy.isEmpty() ? QStringLiteral("another program") : changedBy),
        QStringLiteral("Saving replaces the changes made on disk with the text you see here."));
}

bool DialogFilePanels::askToWriteThroughLink(const QString& documentName, const QString& linkTarget) {
    // The link target is named both in the question and in the informative line, so the user sees
    // which file would be written.
    return askSaveOrCancel(
        QStringLiteral("“%1” is now a symbolic link to “%2”; it was not one when its text was read.")
            .arg(documentName, linkTarget),
        QStringLiteral("Saving writes the text you see here to “%1”, the file the link points to.")
            .arg(linkTarget));
}

UnsavedChangesAnswer DialogFilePanels::askToSaveGoneFile(const QString& /*documentName*/,
                                                         const QString& situation) {
    // The situation sentence is followed directly by the question, so it needs its own full stop.
    // For example, "It was deleted." gives "It was deleted. Do you want to save it?".
    return askSaveDontSaveCancel(
        QStringLiteral("%1 Do you want to save it?").arg(situation),
        QStringLiteral("Its text is kept only here: it will be lost if you don’t save it."));
}

UnsavedChangesAnswer DialogFilePanels::askToSaveChanges(const QString& documentName) {
    return askSaveDontSaveCancel(
        QStringLiteral("Do you want to save the changes you made to “%1”?").arg(documentName),
        QStringLiteral("Your changes will be lost if you don’t save them."));
}
