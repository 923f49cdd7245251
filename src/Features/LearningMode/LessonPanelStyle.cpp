#include "LessonPanelStyle.h"

#include "Style/Fonts.h"
#include "Style/Symbols.h"

#include <QFrame>
#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace LessonPanelStyle {

namespace {

QPixmap tinted(const QString& symbolName, int pixelSize, const QColor& color) {
    QPixmap pixmap = Symbols::icon(symbolName).pixmap(pixelSize, pixelSize);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

void setTextColor(QWidget* widget, const QColor& color) {
    QPalette palette = widget->palette();
    palette.setColor(QPalette::WindowText, color);
    palette.setColor(QPalette::ButtonText, color);
    palette.setColor(QPalette::Text, color);
    widget->setPalette(palette);
}

} // namespace

QLabel* label(const QString& text, const QFont& font, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    setTextColor(l, color);
    return l;
}

QLabel* heading(const QString& text, const QColor& color, QWidget* parent) {
    return label(text, Fonts::system(10, QFont::Bold), color, parent);
}

QLabel* symbol(const QString& symbolName, int pixelSize, const QColor& color, QWidget* parent) {
    auto* l = new QLabel(parent);
    l->setPixmap(tinted(symbolName, pixelSize, color));
    l->setFixedSize(pixelSize, pixelSize);
    Symbols::tag(l, symbolName);
    return l;
}

QToolButton* plainButton(const QString& text, const QString& symbolName, int pixelSize, const QColor& color,
                         QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    QFont font = b->font();
    font.setPixelSize(pixelSize);
    b->setFont(font);
    setTextColor(b, color);
    if (!symbolName.isEmpty()) {
        Symbols::apply(b, symbolName);
        b->setIcon(QIcon(tinted(symbolName, pixelSize, color)));
        b->setIconSize(QSize(pixelSize, pixelSize));
    }
    setButtonLabel(b, text);
    b->setToolButtonStyle(text.isEmpty()         ? Qt::ToolButtonIconOnly
                          : symbolName.isEmpty() ? Qt::ToolButtonTextOnly
                                                 : Qt::ToolButtonTextBesideIcon);
    return b;
}

void setButtonLabel(QToolButton* button, const QString& text) {
    button->setText(QString(text).replace('&', QStringLiteral("&&")));
}

QFrame* divider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    QPalette palette = line->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.15f);
    palette.setColor(QPalette::WindowText, color);
    line->setPalette(palette);
    return line;
}

} // namespace LessonPanelStyle
