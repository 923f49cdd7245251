/*
 * Builds the Problems tab as one centred, secondary-coloured label in a margin-free vertical
 * layout. setBackground later gives the widget itself a window colour behind that label.
 */
#include "ProblemsView.h"

#include "Views/Labels.h"

#include <QLabel>
#include <QVBoxLayout>

ProblemsView::ProblemsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("problemsView"));
    m_message = Labels::plain(QStringLiteral("No problems detected"), this);
    m_message->setAlignment(Qt::AlignCenter);
    Labels::useSecondaryColour(m_message);
    // Selectable like any text on screen, so Copy and Select All reach it.
    m_message->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_message);
}

// Auto-fill has to be on, or the Window colour set below is never painted.
void ProblemsView::setBackground(const QColor& background) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    setPalette(p);
}
