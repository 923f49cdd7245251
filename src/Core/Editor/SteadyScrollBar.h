#pragma once

#include <QRect>
#include <QScrollBar>

// A scroll bar that repaints only when its handle moves or resizes on screen. A keystroke
// that adds a line to a long text changes the range by one row, which leaves the handle
// where it was; repainting the bar for it costs as much as the edit itself.
class SteadyScrollBar : public QScrollBar {
    Q_OBJECT
public:
    explicit SteadyScrollBar(Qt::Orientation orientation, QWidget* parent = nullptr);

    // Times the bar asked to be repainted for a change of range or value (for tests).
    int repaintsAsked() const { return m_repaintsAsked; }

protected:
    void sliderChange(SliderChange change) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QRect handleRect() const;

    QRect m_paintedHandle; // as last painted; empty before the first paint
    bool m_paintedAtStart = false;
    bool m_paintedAtEnd = false;
    int m_repaintsAsked = 0;
};
