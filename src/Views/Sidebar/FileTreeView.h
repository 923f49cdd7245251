#pragma once

#include <QTreeView>
#include <QWidget>
#include <optional>

class AppState;
class FileTreeModel;
class QLabel;
class QPushButton;
class QStackedLayout;
class QToolButton;

// The tree itself: no branch decorations (rows draw their own chevrons).
class FileTreeList : public QTreeView {
    Q_OBJECT
public:
    using QTreeView::QTreeView;

signals:
    void cameOnScreen();

protected:
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}
    void showEvent(QShowEvent* event) override;
};

// The Explorer panel: the project folder as a tree, or an empty state that offers to
// open a folder (also by dropping one here). Follows AppState.currentProject; a click
// toggles a folder or opens a file. Never changes anything on disk.
class FileTreeView : public QWidget {
    Q_OBJECT
public:
    explicit FileTreeView(AppState& state, QWidget* parent = nullptr);

    FileTreeModel* model() const { return m_model; }
    FileTreeList* list() const { return m_list; }
    QLabel* header() const { return m_header; }
    // Why the last folder that could not be listed was not; hidden when all listed.
    QLabel* failureLabel() const { return m_failure; }
    QToolButton* refreshButton() const { return m_refresh; }
    QPushButton* openFolderButton() const { return m_openFolder; }
    bool showsEmptyState() const;

    // Asks for a folder and makes it the project.
    void openFolder();

protected:
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dropEvent(QDropEvent* event) override;

private:
    void syncRoot();
    void useFolder(const QUrl& folder);
    void activate(const QModelIndex& index);
    QWidget* makeEmptyState();
    QWidget* makeTree();

    AppState& m_state;
    FileTreeModel* m_model = nullptr;
    QStackedLayout* m_pages = nullptr;
    QWidget* m_emptyPage = nullptr;
    QWidget* m_treePage = nullptr;
    QLabel* m_header = nullptr;
    QLabel* m_failure = nullptr;
    QToolButton* m_refresh = nullptr;
    QPushButton* m_openFolder = nullptr;
    FileTreeList* m_list = nullptr;
};
