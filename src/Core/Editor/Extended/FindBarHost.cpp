/*
 * Hosts a FindBar at the top of an EditorTextView. The bar is created as the view's child on first
 * use, and its height is added to the top of the insets passed to setMargins while it shows. The
 * layout is redone when the bar shows or hides and when the shown bar's view is resized.
 */
#include "FindBarHost.h"

#include "Core/Editor/EditorTextView.h"
#include "FindBar.h"

#include <QEvent>
#include <QKeyEvent>

// Parented to the view, so it is deleted with it; the filter watches the view's resizes.
FindBarHost::FindBarHost(EditorTextView* view, std::function<void(const QMargins&)> setMargins)
    : QObject(view), m_view(view), m_setMargins(std::move(setMargins)) {
    view->installEventFilter(this);
}

FindBar* FindBarHost::bar() {
    if (!m_bar) {
        m_bar = new FindBar(m_view, m_view);
        connect(m_bar, &FindBar::shownChanged, this, &FindBarHost::layOut);
    }
    return m_bar;
}

bool FindBarHost::isShown() const {
    return m_bar && !m_bar->isHidden();
}

void FindBarHost::setInsets(const QMargins& insets) {
    m_insets = insets;
    layOut();
}

bool FindBarHost::handleChord(const QKeyEvent* event) {
    // Masked to four modifiers, so flags such as the keypad flag don't block a match.
    const Qt::KeyboardModifiers mods =
        event->modifiers() & (Qt::ControlModifier | Qt::ShiftModifier | Qt::AltModifier | Qt::MetaModifier);
    if (event->key() == Qt::Key_F && mods == Qt::ControlModifier) {
        bar()->open();
        return true;
    }
    // Ctrl+G does nothing until Ctrl+F has made the bar, but then works even while it is hidden.
    if (event->key() == Qt::Key_G && m_bar &&
        (mods == Qt::ControlModifier || mods == (Qt::ControlModifier | Qt::ShiftModifier))) {
        if (mods & Qt::ShiftModifier)
            m_bar->findPrevious();
        else
            m_bar->findNext();
        return true;
    }
    return false;
}

bool FindBarHost::handleEscape(const QKeyEvent* event) {
    if (event->key() != Qt::Key_Escape || event->modifiers() != Qt::NoModifier || !isShown())
        return false;
    m_bar->close();
    return true;
}

bool FindBarHost::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Resize && isShown())
        layOut();
    return QObject::eventFilter(watched, event);
}

void FindBarHost::layOut() {
    // A hidden bar gives height 0, which puts the margins back to the plain insets.
    const int barHeight = isShown() ? m_bar->sizeHint().height() : 0;
    m_setMargins(m_insets + QMargins(0, barHeight, 0, 0));
    if (m_bar && barHeight > 0) {
        m_bar->setGeometry(0, 0, m_view->width(), barHeight);
        m_bar->raise();
    }
}
