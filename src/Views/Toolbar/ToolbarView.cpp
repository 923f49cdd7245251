/*
 * Builds the main window's toolbar row and keeps it in step with the application state. The
 * constructor lays out, in order, navigation, file, edit and panel button groups, the centred
 * quick-open field, Run, the format menu and settings. Tooltips take their keys from the menu
 * command table. Buttons go into whichever layout m_group points at, or straight into the row when
 * it is null, so the constructor sets m_group before each batch. State signals re-sync the toggle
 * flags, and a change of current document re-attaches the language watch that decides whether Run
 * is shown. The painted background repaints on theme changes.
 */
#include "ToolbarView.h"

#include "App/AppState.h"
#include "Style/Contrast.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/SymbolPainter.h"
#include "Views/ThemeColors.h"
#include "Views/Toolbar/ToolbarControls.h"

#include <QHBoxLayout>
#include <QLinearGradient>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

namespace {

using ThemeColors::withAlpha;

// 4.5:1 with a little to spare for rounding and for the faint sheen over the toolbar.
constexpr double textContrast = 4.6;

// Menu titles may carry mnemonic markers; "&&" is a literal ampersand.
QString withoutMnemonic(const QString& title) {
    QString plain;
    // Each '&' with a character after it is dropped and that next character is kept: "&Open" gives
    // "Open", "A&&B" gives "A&B", and a trailing '&' in "Save&" stays.
    for (qsizetype i = 0; i < title.size(); ++i) {
        if (title[i] == u'&' && i + 1 < title.size())
            ++i;
        plain += title[i];
    }
    return plain;
}

// The wide button that opens quick open: a magnifying glass, "Quick Open" and the keys.
class QuickOpenField : public QAbstractButton {
public:
    // The keys are also stored as the "badge" dynamic property, so they can be read through the
    // property system as well as painted.
    QuickOpenField(const QString& keys, QWidget* parent) : QAbstractButton(parent), m_keys(keys) {
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(220, 28);
        setAccessibleName(QStringLiteral("Quick Open"));
        Symbols::tag(this, QStringLiteral("magnifyingglass"));
        setProperty("badge", keys);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QColor primary = SystemColors::primary(palette());
        const QColor secondary = SystemColors::secondary(palette());
        QPainterPath frame;
        // Inset by half a pixel so the one-pixel pen is centred on whole pixel rows and stays
        // inside the widget.
        frame.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8, 8);
        p.fillPath(frame, withAlpha(primary, 0.05f));
        p.setPen(QPen(withAlpha(primary, 0.1f), 1));
        p.drawPath(frame);

        // Layout runs left to right: a 12-pixel margin, the 14-pixel glass, an 8-pixel gap, then
        // the label from x 34.
        int x = 12;
        SymbolPainter::draw(p, QStringLiteral("magnifyingglass"), QRect(x, 0, 14, height()), 14, secondary);
        x += 14 + 8;
        p.setFont(Fonts::system(12));
        p.setPen(secondary);
        // The label's rect runs to the right edge; the badge painted after it is drawn on top of
        // it.
        p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignVCenter | Qt::AlignLeft,
                   QStringLiteral("Quick Open"));

        // With no shortcut for Go to File there is no badge at all.
        if (m_keys.isEmpty())
            return;
        QFont badgeFont = Fonts::system(10, QFont::Medium);
        p.setFont(badgeFont);
        const int textWidth = QFontMetrics(badgeFont).horizontalAdvance(m_keys);
        // The badge is 4 pixels of padding on each side of the text, 12 pixels from the right edge
        // and 16 high, centred vertically. Example: textWidth 30 in the fixed 220 by 28 field
        // gives x 170, width 38 and y 6.
        const QRect badge(width() - 12 - textWidth - 8, (height() - 16) / 2, textWidth + 8, 16);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(badge), 4, 4);
        p.fillPath(pill, withAlpha(secondary, 0.2f));
        // The keys are small: in a fainter colour their thin strokes, which seldom cover a whole
        // pixel, would read under 4.5:1 on the badge.
        p.setPen(primary);
        p.drawText(badge, Qt::AlignCenter, m_keys);
    }

private:
    QString m_keys;
};

// The green Run button: a play symbol and "Run" in white, on the system green taken darker
// just as far as the white reads on it.
class RunButton : public QAbstractButton {
public:
    RunButton(const QString& help, QWidget* parent) : QAbstractButton(parent) {
        setFocusPolicy(Qt::NoFocus);
        setToolTip(help);
        setAccessibleName(QStringLiteral("Run"));
        Symbols::tag(this, QStringLiteral("play.fill"));
        setText(QStringLiteral("Run"));
    }
    // The width adds up to 10 padding, a 12-pixel symbol, a 4-pixel gap, the text and 10 padding,
    // with a fixed height of 26; paintEvent places the symbol and text at the same offsets.
    QSize sizeHint() const override {
        const int textWidth = QFontMetrics(Fonts::system(11, QFont::Medium)).horizontalAdvance(text());
        return {10 + 12 + 4 + textWidth + 10, 26};
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        pill.addRoundedRect(QRectF(rect()), 6, 6);
        // The system green for the current appearance is adjusted until white reaches textContrast
        // on it, recomputed at every paint, so it follows a change of appearance.
        QColor green = Contrast::readable(
            SystemColors::color(SystemColor::green, SystemColors::isDarkAppearance(palette())), Qt::white,
            textContrast);
        // While pressed, darker(115) divides the green's value by 1.15, marking the press.
        if (isDown())
            green = green.darker(115);
        p.fillPath(pill, green);
        SymbolPainter::draw(p, QStringLiteral("play.fill"), QRect(10, 0, 12, height()), 12, Qt::white);
        p.setFont(Fonts::system(11, QFont::Medium));
        p.setPen(Qt::white);
        // The text starts at x 26, just after the symbol and gap, matching sizeHint.
        p.drawText(QRect(10 + 12 + 4, 0, width(), height()), Qt::AlignVCenter | Qt::AlignLeft, text());
    }
};

// Groups pack their buttons 2 pixels apart, against the row's 12-pixel spacing between groups. The
// new layout is owned by `row` once added.
QHBoxLayout* group(QHBoxLayout* row) {
    auto* g = new QHBoxLayout;
    g->setSpacing(2);
    g->setContentsMargins(0, 0, 0, 0);
    row->addLayout(g);
    return g;
}

// The Format & Transform menu's label: the symbol on a faint rounded square.
class FormatMenuButton : public QToolButton {
public:
    using QToolButton::QToolButton;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor wash = SystemColors::primary(palette());
        // Scales the primary colour's own alpha by 0.05 rather than replacing it, so an already
        // translucent primary gives an even fainter wash.
        wash.setAlphaF(0.05f * wash.alphaF());
        QPainterPath square;
        square.addRoundedRect(QRectF(rect()), 6, 6);
        p.fillPath(square, wash);
        SymbolPainter::draw(p, QStringLiteral("text.alignleft"), rect(), 14,
                            SystemColors::primary(palette()));
    }
};

} // namespace

// Returns the shortcut of the first command row whose title, without mnemonic markers, equals
// `title` exactly, as native key text; rows of other kinds never match. No match gives an empty
// string.
QString ToolbarView::shortcutText(const QList<MenuRow>& rows, const QString& title) {
    for (const MenuRow& row : rows) {
        if (row.kind == MenuRow::Kind::command && withoutMnemonic(row.title) == title)
            return row.shortcut.toString(QKeySequence::NativeText);
    }
    return {};
}

// When `label` is empty the menu title is shown. With keys found, "Open" for menu title "Open..."
// becomes "Open (keys)"; with none, just "Open".
QString ToolbarView::helpText(const QList<MenuRow>& rows, const QString& menuTitle, const QString& label) {
    const QString keys = shortcutText(rows, menuTitle);
    const QString shown = label.isEmpty() ? menuTitle : label;
    return keys.isEmpty() ? shown : shown + QStringLiteral(" (") + keys + QLatin1Char(')');
}

ToolbarView::ToolbarView(AppState& state, MenuServices services, QWidget* parent)
    : QWidget(parent), m_state(state), m_services(std::move(services)) {
    setObjectName(QStringLiteral("toolbar"));
    // The keys shown come from the menu table, so they cannot drift from the menus.
    const QList<MenuRow> rows = MenuCommands::table(m_state, m_services);
    // `menuTitle` defaults to the label, for buttons whose label equals the menu title. `rows` is
    // captured by reference, which holds because the lambda is only called within this
    // constructor.
    auto help = [&rows](const QString& label, const QString& menuTitle = {}) {
        return helpText(rows, menuTitle.isEmpty() ? label : menuTitle, label);
    };

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 8, 12, 8);
    row->setSpacing(12);
    // Kept so addButton can add straight to the row when m_group is null.
    m_row = row;

    // No gap for window buttons here: the window manager draws them in its own frame.
    m_group = group(row);
    addButton(QStringLiteral("back"), QStringLiteral("chevron.left"), QStringLiteral("Back"), {})
        ->setEnabled(false);
    addButton(QStringLiteral("forward"), QStringLiteral("chevron.right"), QStringLiteral("Forward"), {})
        ->setEnabled(false);
    row->addWidget(new ToolbarDivider(this));
    m_group = group(row);
    addButton(QStringLiteral("newFile"), QStringLiteral("plus"), help(QStringLiteral("New File")),
              [this] { m_state.createNewTab(); });
    addButton(QStringLiteral("open"), QStringLiteral("folder"),
              help(QStringLiteral("Open"), QStringLiteral("Open...")), [this] { m_state.showOpenPanel(); });
    addButton(QStringLiteral("save"), QStringLiteral("square.and.arrow.down"), help(QStringLiteral("Save")),
              [this] { m_state.saveCurrentDocument(); });
    row->addWidget(new ToolbarDivider(this));
    m_group = group(row);
    addButton(QStringLiteral("undo"), QStringLiteral("arrow.uturn.backward"), help(QStringLiteral("Undo")),
              [this] {
                  // The edit service may be unset; then the button does nothing.
                  if (m_services.edit)
                      m_services.edit(EditAction::undo);
              });
    addButton(QStringLiteral("redo"), QStringLiteral("arrow.uturn.forward"), help(QStringLiteral("Redo")),
              [this] {
                  if (m_services.edit)
                      m_services.edit(EditAction::redo);
              });

    // Equal stretch factors on both sides centre the quick-open field in the space between the
    // left and right groups.
    row->addStretch(1);
    // The badge shows the keys of the "Go to File..." menu command.
    auto* quickOpen = new QuickOpenField(shortcutText(rows, QStringLiteral("Go to File...")), this);
    quickOpen->setObjectName(QStringLiteral("quickOpen"));
    connect(quickOpen, &QAbstractButton::clicked, this, [this] { m_state.setShowQuickOpen(true); });
    row->addWidget(quickOpen);
    row->addStretch(1);

    m_group = group(row);
    // A click only flips the state flag; the button's active look is set afterwards by syncToggles
    // when the state signals the change.
    m_sidebar = addToggle(QStringLiteral("toggleSidebar"), QStringLiteral("sidebar.left"),
                          help(QStringLiteral("Toggle Sidebar")),
                          [this] { m_state.setShowSidebar(!m_state.showSidebar()); });
    m_minimap = addToggle(QStringLiteral("toggleMinimap"), QStringLiteral("rectangle.split.3x1"),
                          help(QStringLiteral("Toggle Minimap")),
                          [this] { m_state.setShowMinimap(!m_state.showMinimap()); });
    m_bottomPanel =
        addToggle(QStringLiteral("toggleBottomPanel"), QStringLiteral("rectangle.bottomthird.inset.filled"),
                  help(QStringLiteral("Toggle Bottom Panel")),
                  [this] { m_state.setShowBottomPanel(!m_state.showBottomPanel()); });
    row->addWidget(new ToolbarDivider(this));

    m_run = new RunButton(help(QStringLiteral("Run")), this);
    m_run->setObjectName(QStringLiteral("run"));
    connect(m_run, &QAbstractButton::clicked, this, [this] { m_state.runCurrentFile(); });
    row->addWidget(m_run);
    row->addWidget(makeFormatMenu(rows));
    // Cleared so the settings button goes straight into the row after the format menu, outside any
    // group.
    m_group = nullptr;
    addButton(QStringLiteral("settings"), QStringLiteral("gear"), QStringLiteral("Settings"), [this] {
        if (m_services.openSettings)
            m_services.openSettings();
    });

    // The three signal pointers share one slot; syncToggles rereads all three flags whichever one
    // changed.
    for (auto signal :
         {&AppState::showSidebarChanged, &AppState::showMinimapChanged, &AppState::showBottomPanelChanged})
        connect(&m_state, signal, this, [this] { syncToggles(); });
    connect(&m_state, &AppState::currentDocumentChanged, this, [this] { watchCurrentDocument(); });
    // A theme change repaints the gutter-coloured background.
    ThemeColors::observe(this, [this] { update(); });
    // The signals only report later changes, so both syncs run once here for the initial state.
    syncToggles();
    watchCurrentDocument();
}

ToolbarButton* ToolbarView::addButton(const QString& name, const QString& symbol, const QString& help,
                                      std::function<void()> action) {
    auto* button = new ToolbarButton(symbol, help, this);
    button->setObjectName(name);
    // An empty action leaves the button with no click connection.
    if (action)
        connect(button, &QAbstractButton::clicked, this, std::move(action));
    (m_group ? m_group : m_row)->addWidget(button);
    return button;
}

ToolbarToggleButton* ToolbarView::addToggle(const QString& name, const QString& symbol, const QString& help,
                                            std::function<void()> action) {
    auto* button = new ToolbarToggleButton(symbol, help, this);
    button->setObjectName(name);
    connect(button, &QAbstractButton::clicked, this, std::move(action));
    // Unlike addButton, there is no row fallback: m_group must be set before a toggle is added.
    m_group->addWidget(button);
    return button;
}

// The menu is parented to the button, so it is destroyed with it; InstantPopup opens it on any
// press, with no separate arrow.
QToolButton* ToolbarView::makeFormatMenu(const QList<MenuRow>& rows) {
    auto* button = new FormatMenuButton(this);
    button->setObjectName(QStringLiteral("formatMenu"));
    button->setFocusPolicy(Qt::NoFocus);
    button->setToolTip(QStringLiteral("Format & Transform"));
    button->setPopupMode(QToolButton::InstantPopup);
    button->setAutoRaise(true);
    button->setFixedSize(28, 28);
    button->setIconSize(QSize(14, 14));
    Symbols::apply(button, QStringLiteral("text.alignleft"));

    // Texts only: the keys in the titles are the menu bar's, which handles them.
    m_formatMenu = new QMenu(button);
    auto add = [this](QMenu* menu, const QString& text, std::function<void()> action) {
        // Each title passes through MenuCommands::escapeMenuText before it becomes the action's
        // text.
        QAction* item = menu->addAction(MenuCommands::escapeMenuText(text));
        connect(item, &QAction::triggered, this, std::move(action));
    };
    add(m_formatMenu, helpText(rows, QStringLiteral("Format JSON")),
        [this] { m_state.formatCurrentDocument(FormatType::json); });
    add(m_formatMenu, helpText(rows, QStringLiteral("Format XML")),
        [this] { m_state.formatCurrentDocument(FormatType::xml); });
    m_formatMenu->addSeparator();
    add(m_formatMenu, QStringLiteral("Sort Lines Ascending"), [this] { m_state.sortLines(true); });
    add(m_formatMenu, QStringLiteral("Sort Lines Descending"), [this] { m_state.sortLines(false); });
    m_formatMenu->addSeparator();
    QMenu* transform = m_formatMenu->addMenu(QStringLiteral("Transform"));
    const std::pair<QString, TextTransform> transforms[] = {
        {QStringLiteral("UPPERCASE"), TextTransform::upperCase},
        {QStringLiteral("lowercase"), TextTransform::lowerCase},
        {QStringLiteral("Title Case"), TextTransform::titleCase},
        {QStringLiteral("camelCase"), TextTransform::camelCase},
        {QStringLiteral("snake_case"), TextTransform::snakeCase},
    };
    // The init-capture copies the binding into the lambda, since before C++20 structured bindings
    // cannot be captured by name.
    for (const auto& [title, kind] : transforms)
        add(transform, title, [this, kind = kind] { m_state.transformText(kind); });
    button->setMenu(m_formatMenu);
    return button;
}

// findChild searches all descendants by object name and returns null when none matches or the
// match is not a QAbstractButton; the format menu's QToolButton qualifies.
QAbstractButton* ToolbarView::control(const QString& name) const {
    return findChild<QAbstractButton*>(name);
}

void ToolbarView::syncToggles() {
    m_sidebar->setActive(m_state.showSidebar());
    m_minimap->setActive(m_state.showMinimap());
    m_bottomPanel->setActive(m_state.showBottomPanel());
}

// Reconnects only when the current document is a different one, so an unchanged document keeps its
// existing connection; Run is re-synced either way.
void ToolbarView::watchCurrentDocument() {
    const DocumentPtr document = m_state.currentDocument();
    if (document != m_document) {
        // The old document's languageChanged must stop driving Run before the watch moves to the
        // new one.
        disconnect(m_languageConnection);
        m_document = document;
        // A language chosen in the status bar shows or hides Run as well.
        if (m_document)
            m_languageConnection =
                connect(m_document.get(), &Document::languageChanged, this, [this] { syncRunButton(); });
    }
    syncRunButton();
}

void ToolbarView::syncRunButton() {
    // With no current document Run is hidden; otherwise it is shown only for languages that can
    // run unsaved text.
    m_run->setVisible(m_document && Languages::canRunUnsavedText(m_document->language()));
}

void ToolbarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, ThemeColors::gutter());
    // A vertical gradient from 2% primary at the top to transparent at the bottom, laid over the
    // gutter fill.
    QLinearGradient sheen(r.topLeft(), r.bottomLeft());
    sheen.setColorAt(0, withAlpha(SystemColors::primary(palette()), 0.02f));
    sheen.setColorAt(1, Qt::transparent);
    p.fillRect(r, sheen);
    // A one-pixel line along the bottom row, at 15% of the primary colour, marks the toolbar's
    // edge.
    p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(SystemColors::primary(palette()), 0.15f));
}
