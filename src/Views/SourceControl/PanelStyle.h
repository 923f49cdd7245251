#pragma once

#include "Style/PaletteFollow.h"
#include "Style/SystemColors.h"

#include <QColor>

#include <optional>

#include <QPushButton>
#include <QString>

class QAbstractButton;
class QAbstractItemDelegate;
class QAbstractItemModel;
class QLabel;
class QListView;
class QWidget;

// A push button in the small control size, as wide as its content: a narrow sidebar
// must not be filled by the style's minimum width of text buttons.
class SmallButton : public QPushButton {
public:
    explicit SmallButton(const QString& text, QWidget* parent = nullptr);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }
};

// Small pieces the source-control panel's views share.
namespace PanelStyle {

// A button in the small control size.
void makeSmall(QAbstractButton* button);
// A borderless icon button with a tooltip; its symbol is in `tint` of the appearance it is
// shown in, else in the text colour.
QAbstractButton* iconButton(const QString& symbol, const QString& help, QWidget* parent,
                            PaletteFollow::Tint tint = {});
// A label showing a symbol at `size` pixels in `tint` of the appearance it is shown in; the
// symbol name is kept as a property.
QLabel* symbolLabel(const QString& symbol, int size, PaletteFollow::Tint tint, QWidget* parent);
// A named colour as a mark on the window's background (SystemColors::markColor).
PaletteFollow::Tint markTint(SystemColor colour);
// The text of an empty list: caption font, secondary colour, 12 around.
QLabel* emptyListText(const QString& text, QWidget* parent);
// A list of painted rows of one height: no selection, no frame, hover tracked for the
// rows' buttons, scrolled by pixels, never sideways.
QListView* rowList(const QString& objectName, QAbstractItemModel* model, QAbstractItemDelegate* rows,
                   QWidget* parent);

} // namespace PanelStyle
