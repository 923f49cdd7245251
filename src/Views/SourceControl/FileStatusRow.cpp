/*
 * Paints the rows of the Changes tab's list and turns clicks and tooltip requests on them into
 * actions. Header rows get one line of bold text; file rows get a coloured status letter, the
 * middle-elided name and, while hovered, icon buttons at the right end. buttons() is the one
 * source of button geometry: paint draws icons in the rects it returns, and editorEvent and
 * helpEvent hit-test the pointer against the same rects, so the three agree. Each row's kind,
 * path, staged flag, letter and colour come from FileStatusListModel's roles.
 */
#include "FileStatusRow.h"

#include "ElidedLabel.h"
#include "FileStatusListModel.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QAbstractItemView>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

namespace {

// Space kept at both ends of a row; the last button ends this far inside the right edge.
constexpr int sideMargin = 12;
constexpr int letterWidth = 14;
constexpr int statusRowGap = 6;
constexpr int buttonSize = 20;
constexpr int iconSize = 16;

// A row is a header when its kindRole value matches Kind::header; every other row is treated as a
// file.
bool isHeader(const QModelIndex& index) {
    return index.data(FileStatusListModel::kindRole).toInt() == int(FileStatusListModel::Kind::header);
}

} // namespace

FileStatusRow::FileStatusRow(QObject* parent)
    : QStyledItemDelegate(parent), m_headerFont(Fonts::system(10, QFont::Bold)),
      m_letterFont(Fonts::monospaced(10, QFont::Bold)), m_nameFont(Fonts::system(12)) {}

// Unstage alone for a staged row, else Discard then Stage, laid out left to right in that order.
QList<FileStatusRow::Button> FileStatusRow::buttons(const QRect& row, bool staged) {
    QList<Button> list;
    if (staged) {
        list.append({Action::unstage, {}, QStringLiteral("minus.circle"), QStringLiteral("Unstage")});
    } else {
        list.append(
            {Action::discard, {}, QStringLiteral("arrow.uturn.backward.circle"), QStringLiteral("Discard")});
        list.append({Action::stage, {}, QStringLiteral("plus.circle"), QStringLiteral("Stage")});
    }
    // Right-aligns the buttons with 2 px between them: for a row spanning 0..299 with two buttons,
    // x = 299 - 12 + 1 - 40 - 2 = 246, giving 246..265 and 268..287, so the last ends 12 px inside
    // the edge.
    int x = row.right() - sideMargin + 1 - int(list.size()) * buttonSize - int(list.size() - 1) * 2;
    const int y = row.top() + (row.height() - buttonSize) / 2;
    for (Button& button : list) {
        button.rect = QRect(x, y, buttonSize, buttonSize);
        x += buttonSize + 2;
    }
    return list;
}

void FileStatusRow::paint(QPainter* painter, const QStyleOptionViewItem& option,
                          const QModelIndex& index) const {
    painter->save();
    const QRect row = option.rect;
    const QPalette& palette = option.palette;
    if (isHeader(index)) {
        // Section header: 10 above, 4 below, bold capitals in the secondary colour.
        painter->setFont(m_headerFont);
        painter->setPen(SystemColors::secondary(palette));
        const QRect text = row.adjusted(sideMargin, 10, -sideMargin, -4);
        painter->drawText(text, Qt::AlignLeft | Qt::AlignBottom, index.data().toString());
        painter->restore();
        return;
    }
    // Counted only for file rows, since headers returned above; paintedFileRows() reports this
    // until resetPaintCount().
    ++m_paintedFileRows;
    // Hover comes from the option state, which rowList enables by setting WA_Hover on the
    // viewport.
    const bool hovered = option.state & QStyle::State_MouseOver;
    if (hovered) {
        QColor wash = SystemColors::primary(palette);
        // A 5% wash of the text colour marks the hovered row.
        wash.setAlphaF(0.05);
        painter->fillRect(row, wash);
    }
    const bool dark = SystemColors::isDarkAppearance(palette);
    const QRect letter(row.left() + sideMargin, row.top(), letterWidth, row.height());
    painter->setFont(m_letterFont);
    // The status colour is picked for a dark or a light appearance.
    painter->setPen(
        SystemColors::markColor(SystemColor(index.data(FileStatusListModel::colorRole).toInt()), dark));
    painter->drawText(letter, Qt::AlignCenter, index.data(FileStatusListModel::letterRole).toString());

    const bool staged = index.data(FileStatusListModel::stagedRole).toBool();
    // Without hover the name runs to the side margin; with hover it stops statusRowGap before the
    // first button (246 - 6 = 240 in the example above).
    int nameRight = row.right() - sideMargin;
    if (hovered) {
        const QList<Button> list = buttons(row, staged);
        nameRight = list.first().rect.left() - statusRowGap;
        for (const Button& button : list) {
            // The +1 centres the 16 px icon in the 20 px button: QRect::center() of 246..265 is
            // 255, so the icon spans 248..263 with 2 px on either side.
            const QRect icon(button.rect.center().x() - iconSize / 2 + 1,
                             button.rect.center().y() - iconSize / 2 + 1, iconSize, iconSize);
            Symbols::icon(button.symbol).paint(painter, icon);
        }
    }
    // With the row at x 0 the letter spans 12..25 and the name starts at 32; the width makes it
    // end exactly at nameRight (32 + 256 - 1 = 287 without hover).
    const QRect name(letter.right() + 1 + statusRowGap, row.top(), nameRight - letter.right() - statusRowGap,
                     row.height());
    const QFont& font = m_nameFont;
    painter->setFont(font);
    painter->setPen(SystemColors::primary(palette));
    const QString shown =
        QFontMetrics(font).elidedText(index.data().toString(), Qt::ElideMiddle, name.width());
    painter->drawText(name, Qt::AlignLeft | Qt::AlignVCenter, shown);
    painter->restore();
}

QSize FileStatusRow::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    // One height for headers and files, so the view can lay out any number of rows at once.
    return {200, rowHeight};
}

bool FileStatusRow::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem& option,
                                const QModelIndex& index) {
    // Acts only on a release over a file row; presses, moves and header rows fall through
    // unhandled.
    if (event->type() != QEvent::MouseButtonRelease || isHeader(index))
        return false;
    auto* mouse = static_cast<QMouseEvent*>(event);
    if (mouse->button() != Qt::LeftButton)
        return false;
    const QString path = index.data(FileStatusListModel::pathRole).toString();
    const bool staged = index.data(FileStatusListModel::stagedRole).toBool();
    const QPoint pos = mouse->position().toPoint();
    // A click inside a button runs its action and never opens the diff.
    for (const Button& button : buttons(option.rect, staged)) {
        if (button.rect.contains(pos)) {
            if (m_onAction)
                m_onAction(button.action, path);
            return true;
        }
    }
    // Any other left click on a file row opens its diff; the event is consumed even when no
    // callback is set.
    if (m_onClickDiff)
        m_onClickDiff(path, staged);
    return true;
}

bool FileStatusRow::helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                              const QModelIndex& index) {
    // Over a button the tooltip is that button's help text.
    if (event->type() == QEvent::ToolTip && index.isValid() && !isHeader(index)) {
        const bool staged = index.data(FileStatusListModel::stagedRole).toBool();
        for (const Button& button : buttons(option.rect, staged)) {
            if (button.rect.contains(event->pos())) {
                QToolTip::showText(event->globalPos(), button.help, view);
                return true;
            }
        }
    }
    // Elsewhere on a file row it is the model's tooltip text; headers and other events go to the
    // base delegate.
    if (event->type() == QEvent::ToolTip && index.isValid() && !isHeader(index)) {
        QToolTip::showText(event->globalPos(), plainToolTip(index.data(Qt::ToolTipRole).toString()), view);
        return true;
    }
    return QStyledItemDelegate::helpEvent(event, view, option, index);
}
