/*
 * Builds the sidebar column: a tinted strip with one tool button per tab, a divider, then the
 * selected tab's panel, which takes all the remaining height. A click goes through setSelectedTab,
 * which retires the old panel, builds a fresh one, appends it at the end of the layout and
 * restyles the buttons. syncButtons styles every button from m_selected and the current palette,
 * and is hooked to palette changes so the selected wash follows the appearance.
 */
#include "SidebarView.h"

#include "App/AppState.h"
#include "Style/PaletteFollow.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Sidebar/ExtensionsView.h"
#include "Views/Sidebar/FileTreeView.h"
#include "Views/Sidebar/ProjectSearchView.h"
#include "Views/Sidebar/SidebarDivider.h"
#include "Views/TintStrip.h"
#include "Views/WidgetLifetime.h"
#include "Views/WorkbenchPieces.h"

#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

SidebarView::SidebarView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("sidebar"));
    setAutoFillBackground(true);
    setBackgroundRole(QPalette::Base);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    // Over the sidebar's own background, as a tint and not a replacement of it.
    auto* strip = new TintStrip(QPalette::Base, 0.05f, this);
    strip->setObjectName(QStringLiteral("sidebarTabs"));
    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(8, 8, 8, 8);
    stripLayout->setSpacing(4);
    for (SidebarTab tab : SidebarTabs::allCases()) {
        auto* button = new QToolButton(strip);
        // The title is appended as is, so names can hold spaces, e.g. "sidebarTab_Source Control".
        button->setObjectName(QStringLiteral("sidebarTab_") + SidebarTabs::title(tab));
        button->setToolTip(SidebarTabs::title(tab));
        button->setFixedSize(32, 32);
        button->setIconSize(QSize(16, 16));
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        Symbols::apply(button, SidebarTabs::icon(tab));
        // The tab is captured by value, so each button selects its own tab.
        connect(button, &QToolButton::clicked, this, [this, tab] { setSelectedTab(tab); });
        stripLayout->addWidget(button);
        m_buttons.append(button);
    }
    stripLayout->addStretch(1);
    layout->addWidget(strip);
    layout->addWidget(makeSidebarDivider(this));

    // m_selected starts as files, so the first panel is the Explorer tree.
    m_panel = makePanel(m_selected);
    layout->addWidget(m_panel, 1);
    // The selected tab's wash is the accent of the appearance the sidebar is in.
    PaletteFollow::follow(this, [this](const QPalette&) { syncButtons(); });
}

QToolButton* SidebarView::tabButton(SidebarTab tab) const {
    // Buttons were appended in allCases() order, so the tab's index there is its button's index;
    // QList::value gives nullptr for a tab not found (index -1).
    return m_buttons.value(SidebarTabs::allCases().indexOf(tab));
}

void SidebarView::setSelectedTab(SidebarTab tab) {
    // Picking the shown tab again keeps the existing panel and its state instead of rebuilding it.
    if (tab == m_selected)
        return;
    m_selected = tab;
    retireWidget(m_panel);
    m_panel = makePanel(tab);
    // The strip and the divider come first, so appending puts the new panel back in the last slot,
    // with the same stretch as the first one.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_panel, 1);
    // A child added to an already visible widget stays hidden until shown.
    m_panel->show();
    syncButtons();
}

QWidget* SidebarView::makePanel(SidebarTab tab) {
    switch (tab) {
    case SidebarTab::files:
        return new FileTreeView(m_state, this);
    case SidebarTab::search:
        return new ProjectSearchView(m_state, this);
    case SidebarTab::sourceControl:
        return WorkbenchPieces::makeSourceControlPanel(m_state, this);
    case SidebarTab::extensions:
        return new ExtensionsView(this);
    }
    // Only for a value outside the enum.
    return nullptr;
}

void SidebarView::syncButtons() {
    QColor selected = SystemColors::accent(palette());
    // A 20% opaque accent, e.g. an alpha of 51 out of 255.
    selected.setAlphaF(0.2f);
    const QString selectedStyle =
        QStringLiteral("QToolButton { border: none; border-radius: 6px; background: %1; }")
            .arg(selected.name(QColor::HexArgb));
    const QString plainStyle =
        QStringLiteral("QToolButton { border: none; border-radius: 6px; background: transparent; }");
    for (SidebarTab tab : SidebarTabs::allCases()) {
        QToolButton* button = tabButton(tab);
        const bool isSelected = tab == m_selected;
        // Both the property and the stylesheet are set on every button, so exactly one button ends
        // up selected.
        button->setProperty("selected", isSelected);
        button->setStyleSheet(isSelected ? selectedStyle : plainStyle);
    }
}
