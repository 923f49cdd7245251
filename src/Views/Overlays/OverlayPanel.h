#pragma once

#include <QFrame>
#include <QPointer>
#include <functional>

class OverlayEditor;

// What the three overlay panels share: Escape anywhere in the panel closes it, clicks stay
// on the panel, and the keyboard focus goes back where it was when the panel goes. Each is
// clipped to a rounded rectangle and casts a shadow.
class OverlayPanel : public QFrame {
    Q_OBJECT
public:
    static constexpr qreal cornerRadius = 12;

    // When nothing held the focus as the panel opened, `editor` takes it when the panel goes.
    OverlayPanel(const QString& objectName, std::function<void()> close, OverlayEditor* editor,
                 qreal shadowRadius, QWidget* parent = nullptr);

    void close() const;
    // The panel's work put the focus somewhere on purpose: leave it there.
    void keepFocusWhereItIs() { m_focusHandled = true; }

    // A fixed-width panel is as high as its wrapped texts need.
    QSize sizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    // After the panel's size hint changed: the overlay lays it out again.
    void refit();

private:
    std::function<void()> m_close;
    QPointer<QWidget> m_returnFocus;
    QPointer<OverlayEditor> m_editor;
    bool m_focusHandled = false;
};
