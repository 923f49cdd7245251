#pragma once

#include <QList>
#include <QString>
#include <QUrl>
#include <optional>

class QWidget;

// The answer to "Save / Don't Save / Cancel" for a modified document.
enum class UnsavedChangesAnswer { save, dontSave, cancel };

// The modal pickers and questions the document operations need. Tests replace
// them with scripted answers; the application uses DialogFilePanels.
class FilePanels {
public:
    virtual ~FilePanels() = default;

    // Open panel: several files and folders at once. Empty when cancelled.
    virtual QList<QUrl> chooseFilesAndFolders() = 0;
    // Save panel without a preset name or folder. None when cancelled.
    virtual std::optional<QUrl> chooseSaveLocation() = 0;
    // Asks whether to save the changes of the document called `documentName`.
    virtual UnsavedChangesAnswer askToSaveChanges(const QString& documentName) = 0;
    // Open panel for one folder only (files cannot be chosen). None when cancelled.
    virtual std::optional<QUrl> chooseFolder() { return std::nullopt; }
    // The file of the document called `documentName` changed on disk since its text was
    // read: true to save over it ("Save"), false to leave it ("Cancel").
    virtual bool askToOverwriteChangedFile(const QString& documentName) {
        (void)documentName;
        return false;
    }
};

// The real dialogs, parented to the active window.
class DialogFilePanels : public FilePanels {
public:
    QList<QUrl> chooseFilesAndFolders() override;
    std::optional<QUrl> chooseSaveLocation() override;
    UnsavedChangesAnswer askToSaveChanges(const QString& documentName) override;
    std::optional<QUrl> chooseFolder() override;
    bool askToOverwriteChangedFile(const QString& documentName) override;

    // The save panel's name filters, in the order offered.
    static QStringList saveNameFilters();
};
