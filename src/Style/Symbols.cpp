/*
 * Turns symbol names into one-colour icons and images drawn from SVG resources. render looks up a
 * cached QSvgRenderer, draws the drawing into a transparent image at the pixel size asked for,
 * then floods it with one colour that keeps the drawing's coverage. A name with no usable drawing
 * gets a boxed initial instead. SymbolIconEngine renders on every paint, so an icon without a
 * fixed colour takes the application's text colour at that moment. apply and tag also store the
 * name in the symbolName property.
 */
#include "Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QLoggingCategory>
#include <QPainter>
#include <QPalette>
#include <QSvgRenderer>
#include <QWidget>

#include <memory>
#include <optional>

// The drawings live in a static library: their resource must be registered by hand.
static void initSymbolResources() {
    // Q_INIT_RESOURCE cannot be used inside a namespace, so the call sits in this free function
    // outside Symbols.
    Q_INIT_RESOURCE(symbols);
}

// The category shows warnings and worse by default.
Q_LOGGING_CATEGORY(lcSymbols, "kelvo.symbols", QtWarningMsg)

namespace Symbols {

namespace {

QString resourcePath(const QString& symbolName) {
    return QStringLiteral(":/symbols/") + symbolName + QStringLiteral(".svg");
}

// One renderer per drawing, made on first use; main thread only, as all painting.
QSvgRenderer* renderer(const QString& symbolName) {
    // A name with no drawing is cached as a null renderer, so its file is probed, and its warning
    // logged, only once.
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    // The resource is registered on the first call, before any path is looked up.
    static const bool registered = [] {
        initSymbolResources();
        return true;
    }();
    Q_UNUSED(registered);
    auto it = cache.find(symbolName);
    if (it == cache.end()) {
        std::shared_ptr<QSvgRenderer> r;
        // An empty name is never looked up. A file that exists but does not parse is dropped and
        // counts as missing.
        if (!symbolName.isEmpty() && QFile::exists(resourcePath(symbolName))) {
            r = std::make_shared<QSvgRenderer>(resourcePath(symbolName));
            if (!r->isValid())
                r.reset();
        }
        if (!r)
            qCWarning(lcSymbols) << "no drawing for symbol" << symbolName;
        it = cache.insert(symbolName, r);
    }
    return it->get();
}

// A missing drawing is a programming error (a test walks every name the code uses); the
// stand-in keeps the window usable.
void paintMissing(QPainter& p, const QRectF& r, const QString& symbolName, const QColor& colour) {
    // The pen is 1/16 of the width, never under 1 px. A 16 px symbol gets 1 px and a 32 px symbol
    // 2 px.
    p.setPen(QPen(colour, std::max(1.0, r.width() / 16)));
    p.setBrush(Qt::NoBrush);
    // The box is inset by 1/8 on each side. At 16 px that leaves a 12 px box with corners of 2.4
    // px.
    const QRectF box = r.adjusted(r.width() / 8, r.height() / 8, -r.width() / 8, -r.height() / 8);
    p.drawRoundedRect(box, box.width() / 5, box.height() / 5);
    QFont f = p.font();
    // The letter is half the height, at least 1 px.
    f.setPixelSize(std::max(1, int(r.height() / 2)));
    p.setFont(f);
    p.drawText(r, Qt::AlignCenter, symbolName.isEmpty() ? QStringLiteral("?") : symbolName.left(1).toUpper());
}

QImage render(const QString& symbolName, const QSize& pixelSize, const QColor& colour) {
    QImage image(pixelSize, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // An empty size returns the blank image before a painter is ever opened on it.
    if (pixelSize.isEmpty())
        return image;
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    if (QSvgRenderer* r = renderer(symbolName)) {
        r->render(&p, QRectF(QPointF(0, 0), QSizeF(pixelSize)));
        // SourceIn paints the fill only where the drawing left alpha, so the drawing's own colours
        // are replaced while its shape and antialiased edges are kept.
        p.setCompositionMode(QPainter::CompositionMode_SourceIn);
        p.fillRect(image.rect(), colour);
    } else {
        paintMissing(p, QRectF(QPointF(0, 0), QSizeF(pixelSize)), symbolName, colour);
    }
    return image;
}

QColor paletteColour(QIcon::Mode mode) {
    const QPalette palette = QGuiApplication::palette();
    // This is the application palette, not the palette of the widget that shows the icon.
    QColor c = palette.color(QPalette::Active, QPalette::WindowText);
    if (mode == QIcon::Disabled)
        c.setAlphaF(c.alphaF() * 0.35f);
    return c;
}

class SymbolIconEngine : public QIconEngine {
public:
    SymbolIconEngine(QString name, std::optional<QColor> colour)
        : m_name(std::move(name)), m_colour(colour) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State) override {
        if (!painter || rect.isEmpty())
            return;
        // The image is made in device pixels and marked with the ratio. A 16×16 rect at ratio 2
        // renders 32×32 and still fills 16×16 logical pixels. Without a device, the ratio is 1.
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QImage image = render(m_name, (QSizeF(rect.size()) * ratio).toSize(), colourFor(mode));
        image.setDevicePixelRatio(ratio);
        painter->drawImage(rect, image);
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1.0);
    }

    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        QImage image = render(m_name, (QSizeF(size) * scale).toSize(), colourFor(mode));
        image.setDevicePixelRatio(scale);
        return QPixmap::fromImage(image);
    }

    // A vector drawing fits any size, so the requested size is always the actual one.
    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override { return size; }
    QIconEngine* clone() const override { return new SymbolIconEngine(m_name, m_colour); }
    QString key() const override { return QStringLiteral("KelvoSymbol"); }
    QString iconName() override { return m_name; }
    bool isNull() override { return false; }

private:
    QColor colourFor(QIcon::Mode mode) const {
        // Without a fixed colour, the palette is read at each paint, so a theme switch needs no
        // new icon.
        if (!m_colour)
            return paletteColour(mode);
        QColor c = *m_colour;
        if (mode == QIcon::Disabled)
            c.setAlphaF(c.alphaF() * 0.35f);
        return c;
    }

    QString m_name;
    std::optional<QColor> m_colour;
};

} // namespace

QStringList names() {
    // The empty name finds no drawing and is cached as missing, but the call registers the
    // resource first, and the directory listing below needs it.
    renderer(QString()); // registers the resource
    QStringList result;
    const auto files =
        QDir(QStringLiteral(":/symbols")).entryList({QStringLiteral("*.svg")}, QDir::Files, QDir::Name);
    for (const QString& file : files)
        result.append(file.chopped(4));
    return result;
}

bool has(const QString& symbolName) {
    // True only when the file exists and parses. The first query also creates and caches the
    // renderer.
    return renderer(symbolName) != nullptr;
}

QIcon icon(const QString& symbolName) {
    return QIcon(new SymbolIconEngine(symbolName, std::nullopt));
}

QIcon icon(const QString& symbolName, const QColor& colour) {
    return QIcon(new SymbolIconEngine(symbolName, colour));
}

QPixmap pixmap(const QString& symbolName, int size, const QColor& colour, qreal devicePixelRatio) {
    QImage image = render(symbolName, (QSizeF(size, size) * devicePixelRatio).toSize(), colour);
    image.setDevicePixelRatio(devicePixelRatio);
    return QPixmap::fromImage(image);
}

void tag(QWidget* widget, const QString& symbolName) {
    if (widget)
        widget->setProperty(propertyName, symbolName);
}

void apply(QAbstractButton* button, const QString& symbolName) {
    if (!button)
        return;
    button->setIcon(icon(symbolName));
    tag(button, symbolName);
}

void apply(QAbstractButton* button, const QString& symbolName, const QColor& colour) {
    if (!button)
        return;
    button->setIcon(icon(symbolName, colour));
    tag(button, symbolName);
}

void apply(QAction* action, const QString& symbolName) {
    if (!action)
        return;
    action->setIcon(icon(symbolName));
    // A QAction is not a QWidget, so tag cannot take it; the same property is set directly.
    action->setProperty(propertyName, symbolName);
}

void paintTinted(QPainter& painter, const QRect& rect, const QString& symbolName, const QColor& colour) {
    if (rect.isEmpty())
        return;
    // Same device-pixel handling as SymbolIconEngine::paint.
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QImage image = render(symbolName, (QSizeF(rect.size()) * ratio).toSize(), colour);
    image.setDevicePixelRatio(ratio);
    painter.drawImage(rect, image);
}

} // namespace Symbols
