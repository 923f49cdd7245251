/*
 * A focusable panel showing one centred caption in the secondary colour. Escape runs the callback
 * from setOnEscape when one is set, and every mouse press is swallowed.
 */
#include "PlaceholderPanel.h"

#include "Views/Labels.h"

#include <QKeyEvent>
#include <QLabel>
#include <QVBoxLayout>

PlaceholderPanel::PlaceholderPanel(const QString& objectName, const QString& caption, QWidget* parent)
    : QWidget(parent) {
    setObjectName(objectName);
    // Strong focus lets the panel take the keyboard focus, which Escape needs in order to arrive
    // here.
    setFocusPolicy(Qt::StrongFocus);
    m_caption = Labels::plain(caption, this);
    m_caption->setAlignment(Qt::AlignCenter);
    Labels::useSecondaryColour(m_caption);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 4, 8, 4);
    layout->addWidget(m_caption);
}

QString PlaceholderPanel::caption() const {
    return m_caption->text();
}

void PlaceholderPanel::keyPressEvent(QKeyEvent* event) {
    // With no callback set, Escape falls through to QWidget's default handling.
    if (event->key() == Qt::Key_Escape && m_onEscape) {
        m_onEscape();
        event->accept();
        return;
    }
    QWidget::keyPressEvent(event);
}

void PlaceholderPanel::mousePressEvent(QMouseEvent* event) {
    // Accepting the press stops it from propagating to the parent widget.
    event->accept();
}
