#pragma once

#include <QPoint>
#include <QPointer>
#include <QScrollArea>
#include <memory>

class AutoCompleteManager;
class CompletionRow;
class QVBoxLayout;

// The list of suggestions, one CompletionRow each, following the manager's suggestions and
// selection. Shown in a frameless window of its own that never takes the keyboard.
class AutoCompleteView : public QScrollArea {
    Q_OBJECT
public:
    explicit AutoCompleteView(AutoCompleteManager* manager, QWidget* parent = nullptr);

    static constexpr int width = 300;
    static constexpr int maximumHeight = 200;

    // The pop-up window for `manager`.
    static std::unique_ptr<QWidget> makeWindow(AutoCompleteManager* manager);
    // Sizes the window to a list of `rows` rows and puts it under `wordBottomLeft` (global).
    static void place(QWidget& window, QPoint wordBottomLeft, int rows);

    QList<CompletionRow*> rows() const { return m_rows; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void rebuild();
    void followSelection();

    QPointer<AutoCompleteManager> m_manager;
    QWidget* m_content;
    QVBoxLayout* m_layout;
    QList<CompletionRow*> m_rows;
};
