#pragma once

#include "Views/MainWindowLayout.h"

#include <QWidget>
#include <functional>

// One modal overlay: a black dimming layer over the whole window with its panel on top.
// A click anywhere on the layer outside the panel dismisses it; clicks on the panel never
// reach the layer.
class OverlayLayer : public QWidget {
    Q_OBJECT
public:
    OverlayLayer(MainWindowLayout::Overlay kind, QWidget* panel, std::function<void()> onDismiss,
                 QWidget* parent);

    MainWindowLayout::Overlay kind() const { return m_kind; }
    QWidget* panel() const { return m_panel; }
    double opacity() const { return MainWindowLayout::dimmingOpacity(m_kind); }

    // Follows the parent's size and re-centres the panel.
    void fitToParent();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainWindowLayout::Overlay m_kind;
    QWidget* m_panel;
    std::function<void()> m_onDismiss;
};
