/*
 * A "Go to Line" panel with a single field. Return or Enter in the field runs submit(). An empty
 * field, or no document shown, closes the panel. Text that is no number shows a range message and
 * keeps the text selected for correction. A number is clamped to the text's lines and sent to the
 * editor, and the focus is left where goToLine put it.
 */
#include "GoToLineView.h"

#include "App/AppState.h"
#include "Features/Navigation/Navigation.h"
#include "OverlayEditor.h"
#include "Services/Console.h"
#include "Style/Fonts.h"
#include "Views/Labels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

// Closing only clears the app state's flag. The editor is the fallback that takes the focus when
// the panel hides. The shadow radius is 10.
GoToLineView::GoToLineView(AppState& state, OverlayEditor& editor, QWidget* parent)
    : OverlayPanel(
          QStringLiteral("goToLine"), [&state] { state.setShowGoToLine(false); }, &editor, 10, parent),
      m_editor(editor) {
    setFixedWidth(200);
    auto* title = Labels::plain(QStringLiteral("Go to Line"), this);
    title->setFont(Fonts::font(TextStyle::headline));
    title->setAlignment(Qt::AlignCenter);

    m_field = new QLineEdit(this);
    m_field->setObjectName(QStringLiteral("lineNumber"));
    m_field->setPlaceholderText(QStringLiteral("Line number"));
    // The filter sees Return and Enter before the line edit does, so they run submit() and go no
    // further.
    m_field->installEventFilter(this);
    // Focus given to the panel passes on to the field, so typing lands there as soon as the panel
    // opens.
    setFocusProxy(m_field);

    m_message = Labels::plain(QString(), this);
    m_message->setObjectName(QStringLiteral("lineNumberMessage"));
    m_message->setWordWrap(true);
    Labels::useSecondaryColour(m_message);
    m_message->hide();

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(12);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->addWidget(title);
    layout->addWidget(m_field);
    layout->addWidget(m_message);
}

bool GoToLineView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_field && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            submit();
            return true;
        }
    }
    return OverlayPanel::eventFilter(watched, event);
}

void GoToLineView::submit() {
    const QString text = m_field->text();
    // An empty field is a way out, not an error: Return closes the panel just as Escape does.
    if (text.isEmpty()) {
        close();
        return;
    }
    const std::optional<qint64> value = Navigation::parseLineNumber(text);
    if (value)
        Console::print(QStringLiteral("Go to line: %1").arg(*value));
    // With no document shown there is nothing to move in, so even a valid number just closes the
    // panel.
    if (!m_editor.hasDocument()) {
        close();
        return;
    }
    if (!value) {
        // Nothing to go to: say what would be, and keep the text for mending.
        m_message->setText(QStringLiteral("Enter a line number from 1 to %1").arg(m_editor.lineCount()));
        m_message->show();
        m_field->selectAll();
        // The message label wraps inside the fixed 200 px width, so the panel's height changes and
        // the overlay must lay it out again.
        refit();
        return;
    }
    m_editor.goToLine(Navigation::clampLine(*value, m_editor.lineCount()));
    // goToLine has already focused the editor, so hideEvent must not hand the focus back to the
    // previous widget.
    keepFocusWhereItIs();
    close();
}
