#pragma once

#include "RepositoryQuestions.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <optional>

class DiffLoader;
class DiffViewer;
class GitService;
class QLabel;
class QToolButton;
struct DiffFile;

// The changes of one file of the open repository, "Working" or "Staged", with a button
// on every hunk that stages or unstages just that hunk. It opens on the view of the list
// the file was chosen in. Window-modal over its parent; "Close", Escape and closing the
// window run `onClose`.
class DiffSheetView : public QDialog {
    Q_OBJECT
public:
    DiffSheetView(const QString& path, GitService& git, std::function<void()> onClose,
                  QWidget* parent = nullptr)
        : DiffSheetView(path, false, git, std::move(onClose), parent) {}
    DiffSheetView(const QString& path, bool staged, GitService& git, std::function<void()> onClose,
                  QWidget* parent = nullptr);

    QString path() const { return m_path; }
    bool isStagedView() const { return m_staged; }
    void setStagedView(bool staged);
    DiffViewer* viewer() const { return m_viewer; }
    // The line under the diff that shows failures of this sheet's hunk actions.
    QLabel* errorLabel() const { return m_error; }

    static inline const QString staleMessage = QStringLiteral(
        "The file changed since this diff was shown. The diff was reloaded; choose the hunk again.");

protected:
    void showEvent(QShowEvent* event) override;

private:
    void load(bool keepScroll);
    void applyHunk(const DiffFile& file, int hunkIndex);
    void showError(const QString& message);

    QString m_path;
    GitService& m_git;
    // The repository whose file this is, from when the sheet first shows: once another is
    // open, no hunk button acts.
    std::optional<RepositoryStamp> m_repository;
    std::function<void()> m_onClose;
    bool m_staged = false;
    bool m_loadedOnce = false;
    DiffLoader* m_loader = nullptr;
    DiffViewer* m_viewer = nullptr;
    QToolButton* m_working = nullptr;
    QToolButton* m_stagedButton = nullptr;
    QLabel* m_error = nullptr;
};
