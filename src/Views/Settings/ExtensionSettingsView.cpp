#include "ExtensionSettingsView.h"

#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

ExtensionSettingsView::ExtensionSettingsView(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("extensionSettings"));
    const QColor secondary = SystemColors::secondary(palette());
    auto* icon = new QLabel(this);
    Symbols::tag(icon, QStringLiteral("puzzlepiece.extension"));
    QPixmap pm(48, 48);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        Symbols::paintTinted(p, pm.rect(), QStringLiteral("puzzlepiece.extension"), secondary);
    }
    icon->setPixmap(pm);
    auto* title = new QLabel(QStringLiteral("Extensions"), this);
    title->setFont(Fonts::font(TextStyle::title2));
    auto* text = new QLabel(QStringLiteral("Extensions will be available in a future update."), this);
    QPalette p = text->palette();
    p.setColor(QPalette::WindowText, secondary);
    text->setPalette(p);
    // Nothing to learn about yet: the button opens nothing.
    m_learnMore = new QPushButton(QStringLiteral("Learn More"), this);
    m_learnMore->setAutoDefault(false);
    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->addStretch(1);
    for (QWidget* w : {static_cast<QWidget*>(icon), static_cast<QWidget*>(title), static_cast<QWidget*>(text),
                       static_cast<QWidget*>(m_learnMore)})
        layout->addWidget(w, 0, Qt::AlignHCenter);
    layout->addStretch(1);
}
