#pragma once

#include "Features/SourceControl/GitOpResult.h"

#include <QList>
#include <QObject>
#include <QString>
#include <functional>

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

// The action of a form (Create, Stash, Add). While its git runs, its button is off and it does
// not start again. What was typed is the user's: a field is cleared only when the action
// succeeded and the field still holds exactly what it held when the action started; a refused
// or failed action, or one typed over meanwhile, leaves it as it is.
class FormAction : public QObject {
public:
    // `ready`: whether the form holds what the action needs; the button follows it and the
    // fields' text.
    FormAction(QPushButton* button, QList<QLineEdit*> fields, std::function<bool()> ready);
    bool isRunning() const { return m_running; }
    // Runs `start` (which hands the completion to git) unless the action runs already.
    void run(const std::function<void(GitCompletion)>& start);
    // Enables the button when the form is ready and nothing runs.
    void sync();

private:
    QPushButton* m_button;
    QList<QLineEdit*> m_fields;
    std::function<bool()> m_ready;
    bool m_running = false;
};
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
