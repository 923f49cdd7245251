#include "Symbols.h"

#include <QAbstractButton>
#include <QAction>
#include <QHash>
#include <QPainter>
#include <QPixmap>
#include <QWidget>

namespace Symbols {

namespace {
const QHash<QString, QString>& table() {
    static const QHash<QString, QString> map = {
        {"doc", "text-x-generic"},
        {"doc.text", "text-x-generic"},
        {"doc.badge.plus", "document-new"},
        {"doc.on.doc", "edit-copy"},
        {"doc.on.clipboard", "edit-paste"},
        {"folder", "folder"},
        {"folder.fill", "folder"},
        {"folder.badge.plus", "folder-new"},
        {"chevron.right", "go-next"},
        {"chevron.left", "go-previous"},
        {"chevron.down", "go-down"},
        {"chevron.up", "go-up"},
        {"gear", "emblem-system"},
        {"gearshape", "emblem-system"},
        {"play.fill", "media-playback-start"},
        {"play", "media-playback-start"},
        {"stop.fill", "media-playback-stop"},
        {"xmark", "window-close"},
        {"xmark.circle.fill", "window-close"},
        {"plus", "list-add"},
        {"plus.circle", "list-add"},
        {"minus", "list-remove"},
        {"magnifyingglass", "edit-find"},
        {"arrow.clockwise", "view-refresh"},
        {"arrow.uturn.backward", "edit-undo"},
        {"arrow.uturn.forward", "edit-redo"},
        {"arrow.down.circle", "go-down"},
        {"arrow.up.circle", "go-up"},
        {"arrow.down", "go-down"},
        {"arrow.up", "go-up"},
        {"trash", "user-trash"},
        {"terminal", "utilities-terminal"},
        {"square.and.arrow.down", "document-save"},
        {"square.and.arrow.up", "document-send"},
        {"sidebar.left", "view-sidebar-start"}, // falls back to the painted glyph when missing
        {"checkmark", "object-select"},
        {"checkmark.circle.fill", "emblem-ok"},
        {"exclamationmark.triangle", "dialog-warning"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        {"info.circle", "dialog-information"},
        {"book", "accessories-dictionary"},
        {"key", "dialog-password"},
        {"lightbulb", "dialog-information"},
        {"link", "insert-link"},
        {"tag", "bookmark-new"},
        {"clock", "document-open-recent"},
        {"network", "network-workgroup"},
        {"tray.and.arrow.down", "document-save"},
        {"arrow.triangle.branch", "media-playlist-shuffle"},
        {"arrow.triangle.2.circlepath", "view-refresh"},
        {"puzzlepiece.extension", "application-x-addon"},
        {"list.bullet", "view-list"},
        {"ellipsis", "view-more"},
        {"eye", "view-reveal"},
        {"circle", "radio-symbolic"},
        {"arrow.right.circle", "go-next"},
        {"arrow.triangle.merge", "media-playlist-consecutive"},
        {"cloud", "network-server"},
        {"arrow.down.right.circle", "go-bottom"},
        {"tag.fill", "bookmark-new"},
        {"pencil", "document-edit"},
        {"square.and.arrow.down.on.square", "folder-download"},
        {"paintpalette", "preferences-desktop-theme"},
        {"keyboard", "input-keyboard"},
        {"tray.full", "document-open"},
        {"externaldrive.badge.questionmark", "drive-harddisk"},
        {"plus.square.on.square", "list-add"},
        {"arrow.down.to.line", "go-bottom"},
        {"arrow.up.to.line", "go-top"},
        {"arrow.uturn.backward.circle", "edit-undo"},
        {"plus.circle", "list-add"},
        {"minus.circle", "list-remove"},
        {"rectangle.split.3x1", "format-justify-fill"},
        {"rectangle.bottomthird.inset.filled", "go-bottom"},
        {"text.alignleft", "format-justify-left"},
        {"swift", "applications-engineering"},
        {"chevron.left.forwardslash.chevron.right", "text-html"},
        {"curlybraces", "text-x-script"},
        {"paintbrush", "applications-graphics"},
        {"doc.richtext", "x-office-document"},
        {"bell", "preferences-system-notifications"},
        {"globe", "text-html"},
        {"folder.badge.questionmark", "folder"},
        {"textformat", "format-text-plaintext"},
        {"number", "format-text-bold"},
        {"arrow.triangle.swap", "edit-find-replace"},
    };
    return map;
}

QIcon paintedFallback(const QString& symbolName) {
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(Qt::gray, 2));
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 5, 5);
    const QString letter = symbolName.isEmpty() ? QStringLiteral("?") : symbolName.left(1).toUpper();
    QFont f = p.font();
    f.setPixelSize(16);
    p.setFont(f);
    p.drawText(QRectF(0, 0, 32, 32), Qt::AlignCenter, letter);
    return QIcon(pm);
}
} // namespace

QString themeIconName(const QString& symbolName) {
    return table().value(symbolName);
}

QIcon icon(const QString& symbolName) {
    const QString name = themeIconName(symbolName);
    if (!name.isEmpty() && QIcon::hasThemeIcon(name))
        return QIcon::fromTheme(name);
    return paintedFallback(symbolName);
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

void apply(QAction* action, const QString& symbolName) {
    if (!action)
        return;
    action->setIcon(icon(symbolName));
    action->setProperty(propertyName, symbolName);
}

void paintTinted(QPainter& painter, const QRect& rect, const QString& symbolName, const QColor& colour) {
    if (rect.isEmpty())
        return;
    const qreal ratio = painter.device() ? painter.device()->devicePixelRatioF() : 1.0;
    QPixmap pm = icon(symbolName).pixmap(rect.size(), ratio);
    if (pm.isNull())
        return;
    {
        QPainter tint(&pm);
        tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
        tint.fillRect(pm.rect(), colour);
    }
    painter.drawPixmap(rect, pm);
}

} // namespace Symbols
