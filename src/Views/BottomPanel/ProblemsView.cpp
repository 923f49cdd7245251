#include "ProblemsView.h"

#include "Views/Labels.h"

#include <QLabel>
#include <QVBoxLayout>

ProblemsView::ProblemsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("problemsView"));
    m_message = Labels::plain(QStringLiteral("No problems detected"), this);
    m_message->setAlignment(Qt::AlignCenter);
    Labels::useSecondaryColour(m_message);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_message);
}

void ProblemsView::setBackground(const QColor& background) {
    setAutoFillBackground(true);
    QPalette p = palette();
    p.setColor(QPalette::Window, background);
    setPalette(p);
}
