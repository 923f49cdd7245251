#pragma once

#include "Models/Document.h"

#include <QUrl>
#include <QWidget>
#include <optional>

class AppState;
class BranchWatcher;
class DocumentLeftStatus;
class DocumentRightStatus;
class QAbstractButton;
class StatusBarDivider;
class StatusBarItem;
class StatusBarMenu;

// The strip along the bottom of the main window: the current document's language,
// encoding and line ending on the left; the project's branch, the caret, the line count,
// the indentation, the theme and a bell on the right.
class StatusBarView : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarView(AppState& state, QWidget* parent = nullptr);

    // The branch checked out in the project folder `folder`, read from its HEAD file.
    static std::optional<QString> gitBranch(const QUrl& folder);

    DocumentLeftStatus* leftStatus() const { return m_left; }
    DocumentRightStatus* rightStatus() const { return m_right; }
    StatusBarItem* branchItem() const { return m_branch; }
    StatusBarMenu* themeMenu() const { return m_theme; }
    QAbstractButton* bellButton() const { return m_bell; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void syncDocument();
    void syncBranch();
    void syncTheme();

    AppState& m_state;
    DocumentLeftStatus* m_left;
    DocumentRightStatus* m_right;
    StatusBarItem* m_branch;
    StatusBarDivider* m_themeDivider;
    StatusBarMenu* m_theme;
    QAbstractButton* m_bell;
    BranchWatcher* m_branchWatcher;
};
