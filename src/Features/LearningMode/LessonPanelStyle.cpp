/*
 * Makes the panel's labels, symbols and buttons and the tints they are coloured with. A tint is a
 * callable from a palette to a colour; the accent and named tints pass their base colour through
 * Contrast::readable against the panel's computed background, with one ratio for text and a lower
 * one for symbols. Every widget made here re-applies its tint through PaletteFollow, so text
 * colours and tinted pixmaps follow palette changes.
 */
#include "LessonPanelStyle.h"

#include "Style/Contrast.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"

#include <QLabel>
#include <QPainter>
#include <QToolButton>

namespace LessonPanelStyle {

namespace {

// SourceIn keeps the icon's alpha and replaces its colour, so the symbol keeps its shape in one
// flat colour.
QPixmap tinted(const QString& symbolName, int pixelSize, const QColor& color) {
    QPixmap pixmap = Symbols::icon(symbolName).pixmap(pixelSize, pixelSize);
    QPainter painter(&pixmap);
    painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
    painter.fillRect(pixmap.rect(), color);
    return pixmap;
}

// 4.5:1 for text and 3:1 for symbols as painted: small text seldom covers a whole pixel,
// and its blended pixels read fainter than its colour.
constexpr double lessonTextContrast = 5.0;
constexpr double lessonSymbolContrast = 3.5;

// What the panel is painted on: the window's colour (the theme's background) under the
// panel's own faint wash of the secondary colour.
QColor lessonPanelBackground(const QPalette& palette) {
    // Must stay the 0.04 wash LearningModeSidePanel::paintEvent paints, or the contrast is
    // computed against the wrong background.
    QColor wash = SystemColors::secondary(palette);
    wash.setAlphaF(wash.alphaF() * 0.04f);
    return Contrast::over(wash, palette.color(QPalette::Window));
}

} // namespace

Tint primary() {
    return SystemColors::primary;
}

Tint secondary() {
    return SystemColors::secondary;
}

Tint accentText() {
    // Evaluated for each palette applied, so the accent is re-picked when the appearance changes.
    return [](const QPalette& p) {
        return Contrast::readable(SystemColors::accent(p), lessonPanelBackground(p), lessonTextContrast);
    };
}

Tint accentSymbol() {
    return [](const QPalette& p) {
        return Contrast::readable(SystemColors::accent(p), lessonPanelBackground(p), lessonSymbolContrast);
    };
}

Tint namedText(SystemColor color) {
    // The named colour is captured by value; its light or dark variant is chosen from the palette
    // each time.
    return [color](const QPalette& p) {
        return Contrast::readable(SystemColors::color(color, SystemColors::isDarkAppearance(p)),
                                  lessonPanelBackground(p), lessonTextContrast);
    };
}

Tint namedSymbol(SystemColor color) {
    return [color](const QPalette& p) {
        return Contrast::readable(SystemColors::color(color, SystemColors::isDarkAppearance(p)),
                                  lessonPanelBackground(p), lessonSymbolContrast);
    };
}

QLabel* label(const QString& text, const QFont& font, Tint tint, QWidget* parent) {
    auto* l = new QLabel(parent);
    // Plain text format shows any markup in a field exactly as written.
    l->setTextFormat(Qt::PlainText);
    l->setText(text);
    l->setFont(font);
    PaletteFollow::keepTextColour(l, std::move(tint));
    return l;
}

QLabel* heading(const QString& text, Tint tint, QWidget* parent) {
    return label(text, Fonts::system(10, QFont::Bold), std::move(tint), parent);
}

QLabel* symbol(const QString& symbolName, int pixelSize, Tint tint, QWidget* parent) {
    auto* l = new QLabel(parent);
    // The closure holds the label, symbol name, size and tint, re-tinting the pixmap for each
    // palette.
    PaletteFollow::follow(l, [l, symbolName, pixelSize, tint = std::move(tint)](const QPalette& palette) {
        l->setPixmap(tinted(symbolName, pixelSize, tint(palette)));
    });
    l->setFixedSize(pixelSize, pixelSize);
    Symbols::tag(l, symbolName);
    return l;
}

QToolButton* plainButton(const QString& text, const QString& symbolName, int pixelSize, Tint tint,
                         QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setAutoRaise(true);
    b->setCursor(Qt::PointingHandCursor);
    QFont font = b->font();
    font.setPixelSize(pixelSize);
    b->setFont(font);
    // The tint is copied rather than moved because the icon closure below needs it too.
    PaletteFollow::keepTextColour(b, tint);
    if (!symbolName.isEmpty()) {
        Symbols::apply(b, symbolName);
        PaletteFollow::follow(b, [b, symbolName, pixelSize, tint](const QPalette& palette) {
            b->setIcon(QIcon(tinted(symbolName, pixelSize, tint(palette))));
        });
        b->setIconSize(QSize(pixelSize, pixelSize));
    }
    setButtonLabel(b, text);
    // Empty text gives an icon-only button (the hint's copy button); no symbol gives text only;
    // both give text beside the icon.
    b->setToolButtonStyle(text.isEmpty()         ? Qt::ToolButtonIconOnly
                          : symbolName.isEmpty() ? Qt::ToolButtonTextOnly
                                                 : Qt::ToolButtonTextBesideIcon);
    return b;
}

void setButtonLabel(QToolButton* button, const QString& text) {
    // Doubling each "&" stops the button from reading it as a shortcut marker, so "R&D" shows as
    // written.
    button->setText(QString(text).replace('&', QStringLiteral("&&")));
}

} // namespace LessonPanelStyle
