#pragma once

#include <QPainterPath>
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
    static constexpr double cornerRadius = 8;
    // The shadow: black at 0.33, blurred over this many pixels all round, no offset.
    static constexpr int shadowRadius = 10;
    static constexpr double shadowOpacity = 0.33;

    // The pop-up window for `manager`: the list with room for its shadow all round.
    static std::unique_ptr<QWidget> makeWindow(AutoCompleteManager* manager);
    // The list a window made by makeWindow shows.
    static AutoCompleteView* listOf(QWidget& window);
    // Sizes the list to `rows` rows and puts it under `wordBottomLeft` (global); the window
    // stands out from it by the shadow's room.
    static void place(QWidget& window, QPoint wordBottomLeft, int rows);
    // The list's outline in the coordinates of `widget`, one of its rows or the list itself:
    // what the list and a selected row are painted inside.
    static QPainterPath outline(const QWidget& widget);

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
