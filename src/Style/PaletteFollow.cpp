#include "PaletteFollow.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QPainter>
#include <QWidget>
#include <cmath>

namespace PaletteFollow {

namespace {

// Hears the palette changes of one widget. Setting the widget's own colours in answer sends
// it another change, which finds the same colours and stops.
class PaletteFollower : public QObject {
public:
    PaletteFollower(QWidget* widget, std::function<void(const QPalette&)> apply)
        : QObject(widget), m_widget(widget), m_apply(std::move(apply)) {
        widget->installEventFilter(this);
        run();
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched == m_widget &&
            (event->type() == QEvent::PaletteChange || event->type() == QEvent::ApplicationPaletteChange ||
             event->type() == QEvent::ParentChange))
            run();
        return QObject::eventFilter(watched, event);
    }

private:
    void run() {
        if (m_running)
            return;
        m_running = true;
        m_apply(around(m_widget));
        m_running = false;
    }

    QWidget* m_widget;
    std::function<void(const QPalette&)> m_apply;
    bool m_running = false;
};

double paletteFollowChannel(double v) {
    return v <= 0.03928 ? v / 12.92 : std::pow((v + 0.055) / 1.055, 2.4);
}

double paletteFollowLuminance(const QColor& c) {
    return 0.2126 * paletteFollowChannel(c.redF()) + 0.7152 * paletteFollowChannel(c.greenF()) +
           0.0722 * paletteFollowChannel(c.blueF());
}

class PaletteFaintLine : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QColor colour = palette().color(QPalette::WindowText);
        colour.setAlphaF(0.15f);
        QPainter(this).fillRect(QRect(0, height() / 2, width(), 1), colour);
    }
};

} // namespace

QFrame* faintLine(QWidget* parent) {
    auto* line = new PaletteFaintLine(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    return line;
}

QPalette around(const QWidget* widget) {
    if (const QWidget* parent = widget->parentWidget(); parent && !widget->isWindow())
        return parent->palette();
    return QApplication::palette(widget);
}

void follow(QWidget* widget, std::function<void(const QPalette&)> apply) {
    new PaletteFollower(widget, std::move(apply));
}

void keepRole(QWidget* widget, QPalette::ColorRole role, Tint tint) {
    follow(widget, [widget, role, tint = std::move(tint)](const QPalette& palette) {
        const QColor colour = tint(palette);
        QPalette own = widget->palette();
        if (own.color(role) == colour && own.isBrushSet(QPalette::Active, role))
            return;
        own.setColor(role, colour);
        widget->setPalette(own);
    });
}

void keepTextColour(QWidget* widget, Tint tint) {
    follow(widget, [widget, tint = std::move(tint)](const QPalette& palette) {
        const QColor colour = tint(palette);
        QPalette own = widget->palette();
        bool changed = false;
        for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::ButtonText, QPalette::Text}) {
            if (own.color(role) != colour || !own.isBrushSet(QPalette::Active, role)) {
                own.setColor(role, colour);
                changed = true;
            }
        }
        if (changed)
            widget->setPalette(own);
    });
}

QColor over(const QColor& colour, const QColor& background) {
    const double a = colour.alphaF();
    return QColor::fromRgbF(float(colour.redF() * a + background.redF() * (1 - a)),
                            float(colour.greenF() * a + background.greenF() * (1 - a)),
                            float(colour.blueF() * a + background.blueF() * (1 - a)));
}

double contrast(const QColor& a, const QColor& b) {
    const double la = paletteFollowLuminance(a);
    const double lb = paletteFollowLuminance(b);
    return (std::max(la, lb) + 0.05) / (std::min(la, lb) + 0.05);
}

QColor readable(const QColor& colour, const QColor& background, double minimumContrast) {
    const QColor towards = paletteFollowLuminance(background) < 0.18 ? QColor(Qt::white) : QColor(Qt::black);
    QColor mixed = colour;
    for (int step = 1; step <= 20 && contrast(over(mixed, background), background) < minimumContrast;
         ++step) {
        const float t = step / 20.0f;
        mixed =
            QColor::fromRgbF(float(colour.redF() + (towards.redF() - colour.redF()) * t),
                             float(colour.greenF() + (towards.greenF() - colour.greenF()) * t),
                             float(colour.blueF() + (towards.blueF() - colour.blueF()) * t), colour.alphaF());
    }
    return mixed;
}

QColor faded(QColor colour, float opacity, const QColor& background, double minimumContrast) {
    const float full = colour.alphaF();
    float alpha = full * opacity;
    colour.setAlphaF(alpha);
    while (alpha < full && contrast(over(colour, background), background) < minimumContrast) {
        alpha = std::min(full, alpha + 0.02f);
        colour.setAlphaF(alpha);
    }
    return colour;
}

} // namespace PaletteFollow
