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
    // read, by `changedBy` (empty: another program): true to save over it ("Save"), false
    // to leave it ("Cancel").
    virtual bool askToOverwriteChangedFile(const QString& documentName, const QString& changedBy) {
        (void)documentName;
        (void)changedBy;
        return false;
    }
    // The path of the document called `documentName` has become a symbolic link to
    // `linkTarget` since its text was read: true to write through it ("Save"), else false.
    virtual bool askToWriteThroughLink(const QString& documentName, const QString& linkTarget) {
        (void)documentName;
        (void)linkTarget;
        return false;
    }
    // "Save / Don't Save / Cancel" for a document whose file is gone from disk (`situation`
    // says how, as a sentence): the tab holds the only copy of its text.
    virtual UnsavedChangesAnswer askToSaveGoneFile(const QString& documentName, const QString& situation) {
        (void)situation;
        return askToSaveChanges(documentName);
    }
};

// The real dialogs, parented to the active window.
class DialogFilePanels : public FilePanels {
public:
    QList<QUrl> chooseFilesAndFolders() override;
    std::optional<QUrl> chooseSaveLocation() override;
    UnsavedChangesAnswer askToSaveChanges(const QString& documentName) override;
    std::optional<QUrl> chooseFolder() override;
    bool askToOverwriteChangedFile(const QString& documentName, const QString& changedBy) override;
    bool askToWriteThroughLink(const QString& documentName, const QString& linkTarget) override;
    UnsavedChangesAnswer askToSaveGoneFile(const QString& documentName, const QString& situation) override;

    // The save panel's name filters, in the order offered.
    static QStringList saveNameFilters();
};
