/*
 * Paints each file-tree row left to right from the model's roles. The row gets a hover wash, a
 * chevron for folders and a tinted icon, then a right-aligned git badge that narrows the space
 * left for the name, which is elided in the middle. Slot widths and padding come from the header's
 * constants, and symbols are rendered at the paint device's pixel ratio.
 */
#include "FileItemDelegate.h"
#include "Services/PlainLine.h"

#include "Style/Fonts.h"
#include "Style/SystemColors.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/TintedSymbol.h"

#include <QPainter>

namespace {

QFont badgeFont() {
    return Fonts::monospaced(10, QFont::Bold);
}

} // namespace

QSize FileItemDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const {
    // Rows are at least 16 pixels tall so the 14-pixel icon fits; with a 13-pixel font this gives
    // 16 + 2 × 4 = 24.
    const int line = std::max(option.fontMetrics.height(), 16);
    return {option.rect.width(), line + 2 * verticalPadding};
}

void FileItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                             const QModelIndex& index) const {
    // Font and pen are changed below, and the restore at the end keeps them from carrying over
    // into the next row painted.
    painter->save();
    const QRect rect = option.rect;
    const QPalette& palette = option.palette;
    const QColor secondary = SystemColors::secondary(palette);
    if (option.state & QStyle::State_MouseOver) {
        QColor hover = secondary;
        hover.setAlphaF(0.1f);
        painter->fillRect(rect, hover);
    }
    // With no paint device the symbols fall back to a ratio of 1.
    const qreal dpr = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
    const int midY = rect.center().y();
    int x = rect.left() + horizontalPadding;

    if (index.data(FileTreeModel::IsDirectoryRole).toBool()) {
        const bool open = index.data(FileTreeModel::ExpandedRole).toBool();
        const QPixmap chevron = tintedSymbol(
            open ? QStringLiteral("chevron.down") : QStringLiteral("chevron.right"), secondary, 10, dpr);
        // The 10-pixel chevron is centred in its 16-pixel slot, at an offset of 3 across and half
        // its height above the middle.
        painter->drawPixmap(x + (chevronWidth - 10) / 2, midY - 5, chevron);
    }
    // This advance also happens for files, so every icon and name starts at the same column.
    x += chevronWidth + spacing;

    const QVariant tint = index.data(FileTreeModel::IconColorRole);
    const QColor iconColor = tint.isValid() ? tint.value<QColor>() : secondary;
    const QPixmap icon = tintedSymbol(index.data(FileTreeModel::IconRole).toString(), iconColor, 14, dpr);
    painter->drawPixmap(x + (iconWidth - 14) / 2, midY - 7, icon);
    x += iconWidth + spacing;

    int right = rect.right() - horizontalPadding;
    const QString badge = index.data(FileTreeModel::BadgeTextRole).toString();
    if (!badge.isEmpty()) {
        const QFont font = badgeFont();
        const int width = QFontMetrics(font).horizontalAdvance(badge);
        right -= 4; // trailing space of the mark
        painter->setFont(font);
        painter->setPen(index.data(FileTreeModel::BadgeColorRole).value<QColor>());
        painter->drawText(QRect(right - width, rect.top(), width, rect.height()),
                          Qt::AlignVCenter | Qt::AlignLeft, badge);
        // With right = 200 and a badge 18 wide, the badge covers 182 to 200 and the name may run
        // up to 178.
        right -= width + spacing;
    }

    // Names from the disk are plain text: drawn, never interpreted, on one line, and with no
    // direction control that could reorder them.
    const QString name = PlainLine::from(index.data(Qt::DisplayRole).toString());
    painter->setFont(option.font);
    painter->setPen(palette.color(QPalette::Text));
    // When the badge and icons fill a narrow row, the width clamps to zero instead of going
    // negative.
    const QString shown = option.fontMetrics.elidedText(name, Qt::ElideMiddle, std::max(0, right - x));
    painter->drawText(QRect(x, rect.top(), std::max(0, right - x), rect.height()),
                      Qt::AlignVCenter | Qt::AlignLeft, shown);
    painter->restore();
}
