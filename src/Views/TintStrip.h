#pragma once

#include <QPalette>
#include <QWidget>

// A strip backed by a palette colour with the secondary text colour laid over it at a given
// opacity. The colours are taken when it paints, so the strip follows light and dark.
class TintStrip : public QWidget {
public:
    TintStrip(QPalette::ColorRole base, float tintAlpha, QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPalette::ColorRole m_base;
    float m_tintAlpha;
};
