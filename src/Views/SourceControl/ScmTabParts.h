#pragma once

#include <QString>

class HoverRowList;
class QBoxLayout;
class QFont;
class QLabel;
class QLineEdit;
class QPainter;
class QPalette;
class QPushButton;
class QRect;
class QVBoxLayout;
class QWidget;

// The pieces the source-control tabs share: a form row over a divider, small buttons
// that never take Return, the list's empty text and section headers.
namespace ScmTabParts {

// The rows of the Stashes, Tags and Remotes lists: padding above and below, the width of
// a row's symbol, the gap between its parts, and the font of its name.
constexpr int rowPaddingV = 4;
constexpr int symbolWidth = 14;
constexpr int rowSpacing = 6;
QFont nameFont();

// A horizontal row with 12 points left and right and 8 above and below.
QBoxLayout* formRow(int spacing = -1);
// A form for a narrow sidebar: each field on a row of its own, as wide as the row, so that
// its placeholder shows whole; then the controls on one row at its trailing end.
QBoxLayout* stackedForm(const QList<QWidget*>& fields, const QList<QWidget*>& controls);
QLineEdit* field(const QString& placeholder, QWidget* parent);
QPushButton* smallButton(const QString& text, QWidget* parent);
// "No stashes" and the like: caption font, secondary colour, 12 points on every side.
QLabel* emptyListLabel(const QString& text, QWidget* parent);

// A tab's column: `form` over a divider, then `empty` (where the tab has one) and `list`,
// which takes the height left.
QVBoxLayout* formOverList(QWidget* tab, QBoxLayout* form, HoverRowList* list, QLabel* empty = nullptr);
// Keeps `button` off while `field` holds nothing but spaces.
void enableWhenFilled(QPushButton* button, QLineEdit* field);
// Shows `rows` rows, or `empty` in the list's place when there are none.
void showRowsOrEmpty(HoverRowList* list, QLabel* empty, int rows);

// A section title in capitals, bold 10, secondary colour, 12 left, 10 above, 4 below.
int sectionHeaderHeight();
void paintSectionHeader(QPainter& painter, const QRect& rect, const QString& title, const QPalette& palette);

// The height of one line in `font`, measured once per font (rows ask for it at every
// layout of long lists).
int lineHeight(const QFont& font);

// A text shortened to `width` at its end or in its middle.
QString elideRight(const QString& text, const QFont& font, int width);
QString elideMiddle(const QString& text, const QFont& font, int width);

} // namespace ScmTabParts
