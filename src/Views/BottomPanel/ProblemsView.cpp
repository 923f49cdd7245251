#include "ProblemsView.h"

#include "Views/Style/SystemColors.h"

#include <QLabel>
#include <QVBoxLayout>

ProblemsView::ProblemsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("problemsView"));
    m_message = new QLabel(QStringLiteral("No problems detected"), this);
    m_message->setTextFormat(Qt::PlainText);
    m_message->setAlignment(Qt::AlignCenter);
    QPalette p = m_message->palette();
    p.setColor(QPalette::WindowText, SystemColors::secondary(palette()));
    m_message->setPalette(p);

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
