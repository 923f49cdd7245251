/*
 * A "Go to file…" panel over the app state's recent files. Each change of the query text, or of
 * the recent files, runs rebuild(). rebuild() refilters m_files, refills the list row for row in
 * the same order, and resizes the list. m_selectedIndex is the single selection: the row delegate
 * reads it to paint the highlight, and Return opens it. Keys are handled both in the field's event
 * filter and in event(), so they work wherever the focus is inside the panel. Opening asks the app
 * state to open the file, then closes through the state flag.
 */
#include "QuickOpenView.h"
#include "Services/PlainLine.h"

#include "App/AppState.h"
#include "Features/Navigation/Navigation.h"
#include "Services/PathUtilities.h"
#include "Services/TextUtilities.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/EditorArea/WelcomeView.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QStyledItemDelegate>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each row is 36 px tall. This sizes both the delegate's hint and the list's fixed height in
// rebuild().
constexpr int rowHeight = 36;
constexpr int rowPadding = 12;

bool isCloseShortcut(const QKeyEvent* event) {
    // Only Ctrl+W counts, with the keypad bit ignored. Ctrl+Shift+W or Ctrl+Alt+W do not close the
    // panel.
    return event->key() == Qt::Key_W && (event->modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

// A row: the "doc" symbol, the file name, and its folder in the caption font, both elided in
// the middle so a long path never widens the panel.
class FileRowDelegate : public QStyledItemDelegate {
public:
    // The delegate keeps no selection of its own. It asks the view through this function at paint
    // time, so select() only has to repaint the viewport.
    FileRowDelegate(std::function<int()> selected, QObject* parent)
        : QStyledItemDelegate(parent), m_selected(std::move(selected)) {}

    // Width 0 leaves the row's width to the list. The list uses uniform item sizes, so this single
    // hint sets every row.
    QSize sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const override { return {0, rowHeight}; }

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        painter->save();
        const QRect r = option.rect;
        // The highlight is painted here because the list's own selection mode is NoSelection.
        if (index.row() == m_selected()) {
            QColor accent = SystemColors::accent(option.palette);
            accent.setAlphaF(0.3f);
            painter->fillRect(r, accent);
        }
        const QUrl url = index.data(Qt::UserRole).toUrl();
        // The content is inset 12 px at each side and 8 px at top and bottom, which leaves 20 px
        // of height in a 36 px row. The 16 px icon is centred vertically in it.
        const QRect content = r.adjusted(rowPadding, 8, -rowPadding, -8);
        const int iconSize = 16;
        Symbols::icon(QStringLiteral("doc"))
            .paint(painter, QRect(content.left(), content.center().y() - iconSize / 2, iconSize, iconSize));
        const int textLeft = content.left() + iconSize + 8;
        const int available = content.right() - textLeft;

        const QFont nameFont = option.font;
        const QFont folderFont = Fonts::font(TextStyle::caption);
        const QFontMetrics nameMetrics(nameFont);
        const QFontMetrics folderMetrics(folderFont);
        const QString name = PlainLine::from(PathUtilities::lastPathComponent(url.path()));
        // The name keeps at least half of the row; the folder takes what is left after a gap.
        const int nameWidth = std::min(nameMetrics.horizontalAdvance(name), available / 2);
        const QString shownName =
            nameMetrics.elidedText(name, Qt::ElideMiddle, std::max(available / 2, nameWidth));
        const int shownNameWidth = nameMetrics.horizontalAdvance(shownName);
        // 16 px separate the name from the folder. A very narrow row clamps the folder's width at
        // 0 instead of going negative.
        const int folderWidth = std::max(available - shownNameWidth - 16, 0);
        const QString folder =
            folderMetrics.elidedText(WelcomeView::parentFolderText(url), Qt::ElideMiddle, folderWidth);

        painter->setFont(nameFont);
        painter->setPen(SystemColors::primary(option.palette));
        painter->drawText(QRect(textLeft, content.top(), shownNameWidth + 1, content.height()),
                          Qt::AlignLeft | Qt::AlignVCenter, shownName);
        painter->setFont(folderFont);
        painter->setPen(SystemColors::secondary(option.palette));
        // The folder is right-aligned against the content's right edge, so folders line up across
        // rows.
        painter->drawText(
            QRect(content.right() - folderWidth, content.top(), folderWidth + 1, content.height()),
            Qt::AlignRight | Qt::AlignVCenter, folder);
        painter->restore();
    }

private:
    std::function<int()> m_selected;
};

} // namespace

// The editor may be null. Then only the previously focused widget can get the focus back when the
// panel hides.
QuickOpenView::QuickOpenView(AppState& state, OverlayEditor* editor, QWidget* parent)
    : OverlayPanel(
          QStringLiteral("quickOpen"), [&state] { state.setShowQuickOpen(false); }, editor, 20, parent),
      m_state(state) {
    // A fixed width makes the panel's sizeHint use the height-for-width path, and keeps long paths
    // from widening it.
    setFixedWidth(width);

    auto* queryRow = new QWidget(this);
    queryRow->setObjectName(QStringLiteral("quickOpenQueryRow"));
    queryRow->setAutoFillBackground(true);
    queryRow->setBackgroundRole(QPalette::Base);
    m_field = new QLineEdit(queryRow);
    m_field->setObjectName(QStringLiteral("quickOpenField"));
    m_field->setFrame(false);
    m_field->setFont(Fonts::system(16));
    m_field->setPlaceholderText(
        QStringLiteral("Go to file…  (Esc / %1 to close)")
            .arg(QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::NativeText)));
    m_field->installEventFilter(this);
    setFocusProxy(m_field);

    m_closeButton = new QToolButton(queryRow);
    m_closeButton->setObjectName(QStringLiteral("quickOpenClose"));
    m_closeButton->setAutoRaise(true);
    // The close button never takes the focus, so typing stays in the field after a click.
    m_closeButton->setFocusPolicy(Qt::NoFocus);
    Symbols::apply(m_closeButton, QStringLiteral("xmark.circle.fill"), SystemColors::secondary(palette()));
    m_closeButton->setIconSize(QSize(16, 16));
    m_closeButton->setToolTip(
        QStringLiteral("Close (Esc / %1)")
            .arg(QKeySequence(Qt::CTRL | Qt::Key_W).toString(QKeySequence::NativeText)));
    connect(m_closeButton, &QToolButton::clicked, this, [this] { close(); });

    auto* rowLayout = new QHBoxLayout(queryRow);
    rowLayout->setContentsMargins(12, 12, 12, 12);
    rowLayout->setSpacing(0);
    rowLayout->addWidget(m_field, 1);
    rowLayout->addWidget(m_closeButton);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);

    m_list = new QListWidget(this);
    m_list->setObjectName(QStringLiteral("quickOpenList"));
    m_list->setFrameShape(QFrame::NoFrame);
    // The list never takes the focus and has no selection of its own. Up and Down stay with the
    // field and move m_selectedIndex through handleKey.
    m_list->setFocusPolicy(Qt::NoFocus);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setUniformItemSizes(true);
    m_list->setTextElideMode(Qt::ElideMiddle);
    // The delegate is parented to the list, so it is deleted with the list.
    m_list->setItemDelegate(new FileRowDelegate([this] { return m_selectedIndex; }, m_list));
    // A click opens the clicked row directly, whatever m_selectedIndex holds.
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem* item) { openRow(m_list->row(item)); });

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(queryRow);
    layout->addWidget(divider);
    layout->addWidget(m_list);

    connect(m_field, &QLineEdit::textChanged, this, [this] {
        // A new query starts at its first row, so Return opens what is listed first.
        m_selectedIndex = 0;
        rebuild();
    });
    // A change in the recent files keeps m_selectedIndex. select() then scrolls only if that row
    // still exists.
    connect(&m_state, &AppState::recentFilesChanged, this, [this] { rebuild(); });
    rebuild();
}

QString QuickOpenView::searchText() const {
    return m_field->text();
}

void QuickOpenView::rebuild() {
    // m_files and the list items are filled in the same order, so a list row is an index into
    // m_files. openRow and the delegate rely on this.
    m_files = Navigation::filteredFiles(m_state.recentFiles(), m_field->text());
    m_list->clear();
    for (const QUrl& url : std::as_const(m_files)) {
        auto* item = new QListWidgetItem(PathUtilities::lastPathComponent(url.path()), m_list);
        item->setData(Qt::UserRole, url);
        item->setToolTip(TextUtilities::plainToolTip(url.isLocalFile() ? url.toLocalFile() : url.toString()));
    }
    // Example: 5 files give 180 px. 12 files would give 432, which is capped at 300, and the list
    // scrolls. No files give 0, so the list is hidden and the panel shrinks to the query row.
    const int height = std::min(int(m_files.size()) * rowHeight, listMaxHeight);
    m_list->setFixedHeight(height);
    m_list->setVisible(height > 0);
    // The selection is reapplied after clearing, to scroll to it and repaint with the new rows.
    select(m_selectedIndex);
    refit();
}

void QuickOpenView::select(int row) {
    m_selectedIndex = row;
    // An out-of-range row is still stored: nothing scrolls, no row is highlighted, and openRow
    // then opens nothing.
    if (row >= 0 && row < m_list->count())
        m_list->scrollToItem(m_list->item(row));
    m_list->viewport()->update();
}

void QuickOpenView::openRow(int row) {
    // An out-of-range row, as with an empty list, still closes the panel.
    if (row >= 0 && row < m_files.size())
        m_state.openFile(m_files[row]);
    close();
}

void QuickOpenView::openSelected() {
    openRow(m_selectedIndex);
}

// A key that returns true is consumed. Otherwise Up and Down would move the field's cursor and
// Return would reach the line edit.
bool QuickOpenView::handleKey(QKeyEvent* event) {
    switch (event->key()) {
    case Qt::Key_Escape:
        close();
        return true;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        openSelected();
        return true;
    case Qt::Key_Down:
        select(Navigation::movedSelection(m_selectedIndex, int(m_files.size()), 1));
        return true;
    case Qt::Key_Up:
        select(Navigation::movedSelection(m_selectedIndex, int(m_files.size()), -1));
        return true;
    default:
        break;
    }
    // Ctrl+W is checked after the switch because Key_W is not one of its cases.
    if (isCloseShortcut(event)) {
        close();
        return true;
    }
    return false;
}

bool QuickOpenView::event(QEvent* event) {
    // While shown, Ctrl+W closes this panel, not whatever the window binds it to.
    if (event->type() == QEvent::ShortcutOverride && isCloseShortcut(static_cast<QKeyEvent*>(event))) {
        event->accept();
        return true;
    }
    if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
        return true;
    return OverlayPanel::event(event);
}

bool QuickOpenView::eventFilter(QObject* watched, QEvent* event) {
    // Key events go first to the focused field, so the field needs the same handling as event().
    // event() covers the panel itself.
    if (watched == m_field) {
        if (event->type() == QEvent::ShortcutOverride && isCloseShortcut(static_cast<QKeyEvent*>(event))) {
            event->accept();
            return true;
        }
        if (event->type() == QEvent::KeyPress && handleKey(static_cast<QKeyEvent*>(event)))
            return true;
    }
    return OverlayPanel::eventFilter(watched, event);
}
