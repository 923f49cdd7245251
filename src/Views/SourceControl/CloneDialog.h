/*
 * Declares the clone sheet. It closes itself by setting its BoolBinding to false, clones through
 * GitService, and stops a clone with a GitProcess cancellation flag. The accessors expose the
 * child widgets and state to callers and tests. The private methods run the flow from picking a
 * folder, through starting, to finished, while updateButtons and showError keep the Clone button
 * and the error line in step with that state.
 */
#pragma once

#include "Features/SourceControl/GitOpResult.h"
#include "Features/SourceControl/GitProcess.h"
#include "Views/BoolBinding.h"

#include <QWidget>
#include <functional>
#include <optional>

class CredentialStatusRow;
class ElidedLabel;
class GitService;
class QLabel;
class QLineEdit;
class QPushButton;

// The sheet that clones a remote repository into a new folder and opens it: address,
// parent folder, folder name, what credentials exist, and Clone / Cancel. Closing it
// while a clone runs stops the clone.
class CloneDialog : public QWidget {
    Q_OBJECT
public:
    CloneDialog(BoolBinding isPresented, GitService& git, QWidget* parent = nullptr);
    ~CloneDialog() override;

    QLineEdit* urlField() const { return m_url; }
    QLineEdit* nameField() const { return m_name; }
    ElidedLabel* parentLabel() const { return m_parentLabel; }
    QLabel* headerSymbol() const { return m_headerSymbol; }
    QPushButton* chooseButton() const { return m_choose; }
    QPushButton* cloneButton() const { return m_clone; }
    QPushButton* cancelButton() const { return m_cancel; }
    QLabel* errorLabel() const { return m_error; }
    QLabel* successLabel() const { return m_success; }
    CredentialStatusRow* credentials() const { return m_credentials; }
    bool inProgress() const { return m_inProgress; }
    std::optional<QString> destinationParent() const { return m_parent; }

    // The folder picker (tests answer in its place); none: cancelled.
    using FolderPicker = std::function<std::optional<QString>(QWidget* parent)>;
    // Static, so the picker it sets applies to every dialog.
    static void setFolderPicker(FolderPicker picker);

protected:
    void changeEvent(QEvent* event) override;

private:
    void paintHeaderSymbol();
    void pickDestination();
    void startClone();
    void finished(const GitOpResult& result);
    void cancel();
    void updateButtons();
    void showError(const std::optional<QString>& message);

    BoolBinding m_isPresented;
    GitService& m_git;
    // Empty until a folder is picked; Clone cannot start without it.
    std::optional<QString> m_parent;
    // True from a started clone until finished. It keeps Clone disabled and blocks a second start.
    bool m_inProgress = false;
    bool m_didSucceed = false;
    // Set by typing a non-empty name. While it is set, URL edits no longer rewrite the folder
    // name.
    bool m_nameTypedByUser = false;
    // Holds a flag only while a clone runs; finished resets it.
    GitProcess::Cancellation m_cancellation;

    QLineEdit* m_url = nullptr;
    QLabel* m_headerSymbol = nullptr;
    ElidedLabel* m_parentLabel = nullptr;
    QPushButton* m_choose = nullptr;
    QLineEdit* m_name = nullptr;
    CredentialStatusRow* m_credentials = nullptr;
    QLabel* m_error = nullptr;
    QLabel* m_success = nullptr;
    QPushButton* m_cancel = nullptr;
    QPushButton* m_clone = nullptr;
};
