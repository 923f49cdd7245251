/*
 * Builds the document halves of the status bar from the document given to setDocument. The left
 * half shows language, encoding and line ending as menus whose choices set that field on the
 * document. The right half shows caret position, selection length, line count and indentation.
 * Each half drops its old signal connections and reconnects to the new document, then refreshes
 * every field at once. Menus are rebuilt from the current document each time they open, and their
 * choices hold that document weakly. The line count is refreshed after the current event through
 * DocumentLineCount; characters and words are counted only when the statistics menu opens.
 */
#include "DocumentStatus.h"

#include "Models/TextStatistics.h"
#include "Views/LanguageSymbol.h"
#include "Views/StatusBar/DocumentLineCount.h"
#include "Views/StatusBar/StatusBarItem.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QStyle>
#include <QWidgetAction>

namespace {

// Zero margins and spacing put items and dividers edge to edge. The layout is installed on the
// owner, so the caller only adds widgets.
QHBoxLayout* row(QWidget* owner) {
    auto* layout = new QHBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

// One choice of a menu: checked when it is the value shown. The document is the one the
// menu was built for, held weakly: a choice made after it closed does nothing.
template <typename Apply>
void addChoice(QMenu* menu, const QString& text, bool checked, const DocumentPtr& document, Apply apply) {
    // Doubling each ampersand makes a name containing one show it literally instead of marking a
    // shortcut key; an empty text is passed through unchanged.
    QAction* action =
        menu->addAction(text.isEmpty() ? text : QString(text).replace(u'&', QStringLiteral("&&")));
    // Only the shown value's choice is made checkable, so it alone can carry a check mark and the
    // rest stay plain actions.
    action->setCheckable(checked);
    action->setChecked(checked);
    // The menu is the connection's context, so the connection ends when the menu goes. If the
    // document has been freed by the time of the click, lock() fails and apply never runs.
    QObject::connect(action, &QAction::triggered, menu, [weak = std::weak_ptr<Document>(document), apply] {
        if (const DocumentPtr d = weak.lock())
            apply(*d);
    });
}

} // namespace

// MARK: - Left

DocumentLeftStatus::DocumentLeftStatus(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("documentLeftStatus"));
    // The builder runs on every opening. With no document it adds nothing, leaving the freshly
    // cleared menu empty.
    m_language = new StatusBarMenu(QStringLiteral("doc"), {}, [this](QMenu* menu) {
        if (!m_doc)
            return;
        // The document's language is read once, so every entry is compared against the same value.
        const Language shown = m_doc->language();
        for (Language language : Languages::allCases())
            addChoice(menu, Languages::displayName(language), language == shown, m_doc,
                      [language](Document& d) { d.setExplicitLanguage(language); });
    });
    m_language->setObjectName(QStringLiteral("languageMenu"));
    m_encoding = new StatusBarMenu({}, {}, [this](QMenu* menu) {
        if (!m_doc)
            return;
        // The document's encoding is mapped into the menu's own cases, so that exactly the
        // matching case can compare equal and be checked.
        const FileEncoding shown = FileEncodings::from(m_doc->encoding());
        for (FileEncoding encoding : FileEncodings::allCases())
            addChoice(menu, FileEncodings::rawValue(encoding), encoding == shown, m_doc,
                      [encoding](Document& d) { d.setEncoding(FileEncodings::textEncoding(encoding)); });
    });
    m_encoding->setObjectName(QStringLiteral("encodingMenu"));
    m_lineEnding = new StatusBarMenu({}, {}, [this](QMenu* menu) {
        if (!m_doc)
            return;
        // Each line ending is compared with the document's current ending, so only that entry is
        // checked.
        for (LineEnding ending : LineEndings::allCases())
            addChoice(menu, lineEndingLabel(ending), ending == m_doc->lineEnding(), m_doc,
                      [ending](Document& d) { d.setLineEnding(ending); });
    });
    m_lineEnding->setObjectName(QStringLiteral("lineEndingMenu"));

    // The left half reads language | encoding | line ending, with a divider between each pair.
    QHBoxLayout* layout = row(this);
    layout->addWidget(m_language);
    layout->addWidget(new StatusBarDivider(this));
    layout->addWidget(m_encoding);
    layout->addWidget(new StatusBarDivider(this));
    layout->addWidget(m_lineEnding);
}

// Turns a line ending into the text shown both in the item and in its menu; a value outside the
// three cases gives an empty string.
QString DocumentLeftStatus::lineEndingLabel(LineEnding ending) {
    switch (ending) {
    case LineEnding::lf:
        return QStringLiteral("LF (Unix)");
    case LineEnding::crlf:
        return QStringLiteral("CRLF (Windows)");
    case LineEnding::cr:
        return QStringLiteral("CR (Classic Mac)");
    }
    return {};
}

void DocumentLeftStatus::setDocument(const DocumentPtr& document) {
    // Setting the same document again returns here, so its connections are not torn down and
    // rebuilt.
    if (document == m_doc)
        return;
    // Old connections are cut before switching, so a former document's signals can no longer reach
    // sync, which reads m_doc.
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_doc = document;
    if (m_doc) {
        // All three field signals lead to one full sync, which rewrites every field rather than
        // just the one that changed.
        for (auto signal :
             {&Document::languageChanged, &Document::encodingChanged, &Document::lineEndingChanged})
            m_connections.append(connect(m_doc.get(), signal, this, [this] { sync(); }));
        sync();
    }
}

// Requires m_doc to be set. setDocument calls it only after that check, and the connections that
// call it exist only while a document is set.
void DocumentLeftStatus::sync() {
    const Language language = m_doc->language();
    m_language->setIcon(LanguageSymbol::symbolName(language));
    m_language->setText(Languages::displayName(language));
    m_encoding->setText(FileEncodings::rawValue(FileEncodings::from(m_doc->encoding())));
    m_lineEnding->setText(lineEndingLabel(m_doc->lineEnding()));
}

// MARK: - Right

DocumentRightStatus::DocumentRightStatus(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("documentRightStatus"));
    // The position item starts with the text of a default-constructed CursorPosition until a
    // document is set.
    m_position = new StatusBarItem({}, positionText({}), false, this);
    m_position->setObjectName(QStringLiteral("positionItem"));
    m_positionDivider = new StatusBarDivider(this);
    // The selection item is created highlighted, so its count is drawn in the accent colour.
    m_selection = new StatusBarItem({}, {}, true, this);
    m_selection->setObjectName(QStringLiteral("selectionItem"));
    m_selectionDivider = new StatusBarDivider(this);
    m_statistics = new StatusBarMenu(QStringLiteral("doc.text"), {}, [this](QMenu* menu) {
        if (!m_doc)
            return;
        // The full scans happen here only, when someone asks: characters and words (what
        // Document::wordCount counts) in one pass.
        const qsizetype lines = DocumentLineCount::of(m_doc)->lines();
        const TextStatistics::CharactersAndWords counts =
            TextStatistics::charactersAndWords(m_doc->content());
        for (const QString& entry : {QStringLiteral("Lines: ") + QString::number(lines),
                                     QStringLiteral("Characters: ") + QString::number(counts.characters),
                                     QStringLiteral("Words: ") + QString::number(counts.words)}) {
            // Plain texts to read, not commands: a label in the menu, which nothing can choose
            // (a click selects its text, to copy, and leaves the menu open).
            auto* label = new QLabel(entry, menu);
            label->setTextFormat(Qt::PlainText);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
            // The left inset is the style's menu margin plus 12. For example, a style margin of 4
            // indents the label 16 px, with 12 px on the right and 3 px above and below.
            label->setContentsMargins(menu->style()->pixelMetric(QStyle::PM_MenuHMargin, nullptr, menu) + 12,
                                      3, 12, 3);
            // A QWidgetAction hosts the label inside the menu, and it is given the same text so
            // the action carries that text too.
            auto* text = new QWidgetAction(menu);
            text->setText(entry);
            text->setDefaultWidget(label);
            menu->addAction(text);
        }
    });
    m_statistics->setObjectName(QStringLiteral("statisticsMenu"));
    m_indentation = new StatusBarMenu({}, {}, [this](QMenu* menu) {
        if (!m_doc)
            return;
        // The indentation choices are 2, 4 and 8 spaces, then a separator, then tabs. None is
        // marked checked.
        for (int count : {2, 4, 8})
            addChoice(menu, indentationText(IndentStyle::spaces(count)), false, m_doc,
                      [count](Document& d) { d.setIndentStyle(IndentStyle::spaces(count)); });
        menu->addSeparator();
        addChoice(menu, indentationText(IndentStyle::tabs()), false, m_doc,
                  [](Document& d) { d.setIndentStyle(IndentStyle::tabs()); });
    });
    m_indentation->setObjectName(QStringLiteral("indentationMenu"));

    QHBoxLayout* layout = row(this);
    layout->addWidget(m_position);
    layout->addWidget(m_positionDivider);
    layout->addWidget(m_selection);
    layout->addWidget(m_selectionDivider);
    layout->addWidget(m_statistics);
    layout->addWidget(new StatusBarDivider(this));
    layout->addWidget(m_indentation);
}

QString DocumentRightStatus::positionText(const CursorPosition& position) {
    return QStringLiteral("Ln %1, Col %2").arg(position.line).arg(position.column);
}

// Spaces with a count of 4 give "Spaces: 4". Tabs give "Tabs" whatever the count.
QString DocumentRightStatus::indentationText(const IndentStyle& style) {
    return style.kind == IndentStyle::Kind::tabs ? QStringLiteral("Tabs")
                                                 : QStringLiteral("Spaces: ") + QString::number(style.count);
}

void DocumentRightStatus::setDocument(const DocumentPtr& document) {
    if (document == m_doc)
        return;
    for (const auto& c : std::as_const(m_connections))
        disconnect(c);
    m_connections.clear();
    m_doc = document;
    // With no document the method stops after disconnecting, so the items keep the text they last
    // showed.
    if (!m_doc)
        return;
    Document* d = m_doc.get();
    // contentChanged is routed to scheduleLineCount instead of refreshing directly, so the count
    // is taken only after the edit has been fully reported.
    m_connections = {
        connect(d, &Document::cursorPositionChanged, this, &DocumentRightStatus::syncPosition),
        connect(d, &Document::selectionChanged, this, &DocumentRightStatus::syncSelection),
        connect(d, &Document::indentStyleChanged, this, &DocumentRightStatus::syncIndentation),
        connect(d, &Document::contentChanged, this, &DocumentRightStatus::scheduleLineCount),
    };
    syncPosition();
    syncSelection();
    syncIndentation();
    // The count is refreshed directly here, so a newly set document shows its line count at once
    // instead of after the current event.
    flushLineCount();
}

void DocumentRightStatus::syncPosition() {
    m_position->setText(positionText(m_doc->cursorPosition()));
}

void DocumentRightStatus::syncSelection() {
    const std::optional<TextSelection> selection = m_doc->selection();
    m_selection->setVisible(selection.has_value());
    m_selectionDivider->setVisible(selection.has_value());
    // The length is the distance between the two offsets in either direction. For example, start
    // 10 and end 4 gives "6 selected".
    if (selection)
        m_selection->setText(QString::number(std::abs(selection->end.offset - selection->start.offset)) +
                             QStringLiteral(" selected"));
}

void DocumentRightStatus::syncIndentation() {
    m_indentation->setText(indentationText(m_doc->indentStyle()));
}

void DocumentRightStatus::scheduleLineCount() {
    // An edit reaches the document before the editor has finished reporting it.
    if (m_lineCountQueued)
        return;
    // The flag is set before queuing. Any further contentChanged before the flush runs returns
    // early, so a burst of edits costs one count.
    m_lineCountQueued = true;
    QMetaObject::invokeMethod(this, &DocumentRightStatus::flushLineCount, Qt::QueuedConnection);
}

void DocumentRightStatus::flushLineCount() {
    // The flag is cleared first, so an edit arriving after this point queues a new flush. If the
    // document was cleared meanwhile, nothing is counted.
    m_lineCountQueued = false;
    if (!m_doc)
        return;
    // For example, a document of 120 lines shows "120 lines".
    m_statistics->setText(QString::number(DocumentLineCount::of(m_doc)->lines()) + QStringLiteral(" lines"));
}
