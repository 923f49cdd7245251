/*
 * Builds the read-only Keyboard Shortcuts page from a static table. The constructor walks
 * bindings() in order. It adds a section header whenever the section differs from the previous
 * entry's, then one KeybindingRow per entry with the keys rendered as native text. The rows sit in
 * a content widget inside a resizable scroll area below the title. rows() finds them again as
 * children of the view.
 */
#include "KeybindingsView.h"

#include "Style/Fonts.h"
#include "Views/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

// Keeps the raw action and shortcut strings for the accessors. The shortcut label uses a
// monospaced, body-sized font in the secondary colour, pushed to the right by the stretch.
KeybindingRow::KeybindingRow(const QString& action, const QString& shortcut, QWidget* parent)
    : QWidget(parent), m_action(action), m_shortcut(shortcut) {
    setObjectName(QStringLiteral("keybindingRow"));
    auto* name = new QLabel(action, this);
    name->setTextFormat(Qt::PlainText);
    auto* keys = new QLabel(shortcut, this);
    keys->setTextFormat(Qt::PlainText);
    keys->setFont(Fonts::monospaced(Fonts::pixelSize(TextStyle::body)));
    keys->setObjectName(QStringLiteral("shortcut"));
    Labels::useSecondaryColour(keys);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 3, 8, 3);
    layout->addWidget(name);
    layout->addStretch(1);
    layout->addWidget(keys);
}

const QList<KeybindingsView::Binding>& KeybindingsView::bindings() {
    // Built on the first call as a function-local static and shared by every caller after that.
    // Headers come from runs of equal section names, so a section's entries must stay adjacent: a
    // second File run would get a second File header. An empty menuTitle, as on Toggle Comment,
    // means no menu command shares the key.
    static const QList<Binding> table = {
        {QStringLiteral("File"), QStringLiteral("New File"), QKeySequence(Qt::CTRL | Qt::Key_N),
         QStringLiteral("New File")},
        {QStringLiteral("File"), QStringLiteral("Open File"), QKeySequence(Qt::CTRL | Qt::Key_O),
         QStringLiteral("Open...")},
        {QStringLiteral("File"), QStringLiteral("Save"), QKeySequence(Qt::CTRL | Qt::Key_S),
         QStringLiteral("Save")},
        {QStringLiteral("File"), QStringLiteral("Save As"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S),
         QStringLiteral("Save As...")},
        {QStringLiteral("Edit"), QStringLiteral("Undo"), QKeySequence(Qt::CTRL | Qt::Key_Z),
         QStringLiteral("Undo")},
        {QStringLiteral("Edit"), QStringLiteral("Redo"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z),
         QStringLiteral("Redo")},
        {QStringLiteral("Edit"), QStringLiteral("Find"), QKeySequence(Qt::CTRL | Qt::Key_F),
         QStringLiteral("Find...")},
        {QStringLiteral("Edit"), QStringLiteral("Find and Replace"), QKeySequence(Qt::CTRL | Qt::Key_H),
         QStringLiteral("Find and Replace...")},
        {QStringLiteral("Edit"), QStringLiteral("Toggle Comment"), QKeySequence(Qt::CTRL | Qt::Key_Slash),
         QString()},
        {QStringLiteral("View"), QStringLiteral("Toggle Sidebar"), QKeySequence(Qt::CTRL | Qt::Key_B),
         QStringLiteral("Toggle Sidebar")},
        {QStringLiteral("View"), QStringLiteral("Toggle Terminal"),
         QKeySequence(Qt::CTRL | Qt::Key_QuoteLeft), QStringLiteral("Toggle Bottom Panel")},
        {QStringLiteral("View"), QStringLiteral("Toggle Minimap"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_M), QStringLiteral("Toggle Minimap")},
        {QStringLiteral("View"), QStringLiteral("Quick Open"), QKeySequence(Qt::CTRL | Qt::Key_P),
         QStringLiteral("Go to File...")},
        {QStringLiteral("View"), QStringLiteral("Go to Line"), QKeySequence(Qt::CTRL | Qt::Key_G),
         QStringLiteral("Go to Line...")},
        {QStringLiteral("Run"), QStringLiteral("Run File"), QKeySequence(Qt::CTRL | Qt::Key_R),
         QStringLiteral("Run")},
        {QStringLiteral("Run"), QStringLiteral("Stop"), QKeySequence(Qt::CTRL | Qt::Key_Period),
         QStringLiteral("Stop")},
        {QStringLiteral("Format"), QStringLiteral("Format JSON"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_J), QStringLiteral("Format JSON")},
        {QStringLiteral("Format"), QStringLiteral("Format XML"),
         QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_X), QStringLiteral("Format XML")},
    };
    return table;
}

KeybindingsView::KeybindingsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("keybindings"));
    auto* title = new QLabel(QStringLiteral("Keyboard Shortcuts"), this);
    title->setFont(Fonts::font(TextStyle::headline));
    // Created without a parent; setWidget below gives the scroll area ownership of it.
    auto* content = new QWidget;
    auto* list = new QVBoxLayout(content);
    list->setSpacing(0);
    // Starts empty, so the first binding gets a header as long as its section is non-empty.
    QString section;
    for (const Binding& b : bindings()) {
        if (b.section != section) {
            section = b.section;
            auto* header = new QLabel(section, content);
            header->setTextFormat(Qt::PlainText);
            header->setFont(Fonts::system(11, QFont::DemiBold));
            // Adds top margin only when items already exist: the first header sits flush, and
            // later ones get 10 px of separation.
            header->setContentsMargins(8, list->count() ? 10 : 0, 8, 4);
            list->addWidget(header);
        }
        // NativeText renders keys in the platform's style, for example Ctrl+N, or ⌘N on macOS.
        list->addWidget(new KeybindingRow(b.action, b.keys.toString(QKeySequence::NativeText), content));
    }
    list->addStretch(1);
    auto* scroll = new QScrollArea(this);
    // Resizable, so the content follows the viewport width and the shortcuts stay at the right
    // edge.
    scroll->setWidgetResizable(true);
    scroll->setWidget(content);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(16);
    layout->addWidget(title);
    // Stretch factor 1 gives the scroll area all spare height below the title.
    layout->addWidget(scroll, 1);
}

QList<KeybindingRow*> KeybindingsView::rows() const {
    // Recursive search, so it finds rows inside the scroll area's content widget.
    return findChildren<KeybindingRow*>();
}
