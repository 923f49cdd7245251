#pragma once

#include "OverlayPanel.h"

#include <QList>
#include <QUrl>

class AppState;
class QLineEdit;
class QListWidget;
class QToolButton;

// "Go to file…": the recent files whose name holds the typed text; Up and Down choose a
// row, Return or a click opens it.
class QuickOpenView : public OverlayPanel {
    Q_OBJECT
public:
    static constexpr int width = 600;
    static constexpr int listMaxHeight = 300;

    // `editor` takes the focus back when nothing else held it.
    explicit QuickOpenView(AppState& state, OverlayEditor* editor = nullptr, QWidget* parent = nullptr);

    QLineEdit* field() const { return m_field; }
    QListWidget* list() const { return m_list; }
    QToolButton* closeButton() const { return m_closeButton; }

    QString searchText() const;
    int selectedIndex() const { return m_selectedIndex; }
    QList<QUrl> filteredFiles() const { return m_files; }

    // Opens the selected row's file (when there is one) and closes the panel.
    void openSelected();
    void openRow(int row);

protected:
    bool event(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    bool handleKey(QKeyEvent* event);
    void rebuild();
    void select(int row);

    AppState& m_state;
    QLineEdit* m_field;
    QToolButton* m_closeButton;
    QListWidget* m_list;
    QList<QUrl> m_files;
    int m_selectedIndex = 0;
};
