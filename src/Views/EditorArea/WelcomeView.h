#pragma once

#include <QList>
#include <QUrl>
#include <QWidget>

class AppState;
class QFrame;
class QPushButton;

// The editor area's page while no document is open: "New File", "Open File" and the
// first five recent files.
class WelcomeView : public QWidget {
    Q_OBJECT
public:
    explicit WelcomeView(AppState& state, QWidget* parent = nullptr);

    static constexpr int recentLimit = 5;

    QPushButton* newFileButton() const { return m_newFile; }
    QPushButton* openFileButton() const { return m_openFile; }
    // The recent-files box; none while the list is empty.
    QFrame* recentBox() const { return m_recentBox; }
    QList<QPushButton*> recentRows() const { return m_recentRows; }

    // The text shown under a recent file's name: its folder.
    static QString parentFolderText(const QUrl& url);

private:
    void rebuildRecentFiles();

    AppState& m_state;
    QPushButton* m_newFile = nullptr;
    QPushButton* m_openFile = nullptr;
    QFrame* m_recentBox = nullptr;
    QList<QPushButton*> m_recentRows;
};
