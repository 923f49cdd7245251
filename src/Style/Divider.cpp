/*
 * Builds a one-pixel horizontal line widget that paints itself rather than using QFrame's own line
 * drawing.
 */
#include "Divider.h"

#include <QFrame>
#include <QPainter>

namespace Divider {

namespace {

class FaintLine : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.15f);
        // The palette is read at each paint, not at construction; the row drawn is the middle of
        // the widget, which is row 0 at a height of 1.
        QPainter(this).fillRect(QRect(0, height() / 2, width(), 1), colour);
    }
};

} // namespace

QFrame* line(QWidget* parent) {
    auto* line = new FaintLine(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    return line;
}

} // namespace Divider
