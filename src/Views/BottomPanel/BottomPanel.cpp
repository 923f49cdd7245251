/*
 * Builds the bottom panel: a tinted strip of tab buttons and a close button, with the selected
 * tab's content below it. AppState holds the selected tab and whether the panel shows. The buttons
 * only write to AppState, and bottomPanelTabChanged drives both syncTabButtons, which restyles the
 * buttons, and syncContent, which swaps the content. Content is made by makeContent and removed by
 * retireContent. A terminal borrowed from the TerminalHolder is handed back instead of retired.
 * Theme colours reach the content through applyTheme, on every theme change and for each new
 * content.
 */
#include "BottomPanel.h"

#include "Features/Runner/CodeRunner.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/BottomPanel/OutputView.h"
#include "Views/BottomPanel/ProblemsView.h"
#include "Views/BottomPanel/TerminalHolder.h"
#include "Views/ThemeColors.h"
#include "Views/TintStrip.h"
#include "Views/WidgetLifetime.h"
#include "Views/WorkbenchPieces.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QToolButton>
#include <QVBoxLayout>

// This order is the order of the buttons and also the index into m_tabButtons that tabButton
// relies on.
QList<BottomPanelTab> BottomPanel::allTabs() {
    return {BottomPanelTab::terminal, BottomPanelTab::output, BottomPanelTab::problems};
}

QString BottomPanel::title(BottomPanelTab tab) {
    switch (tab) {
    case BottomPanelTab::terminal:
        return QStringLiteral("Terminal");
    case BottomPanelTab::output:
        return QStringLiteral("Output");
    case BottomPanelTab::problems:
        return QStringLiteral("Problems");
    }
    // Reached only by a value outside the three listed tabs.
    return {};
}

QString BottomPanel::symbol(BottomPanelTab tab) {
    switch (tab) {
    case BottomPanelTab::terminal:
        return QStringLiteral("terminal");
    case BottomPanelTab::output:
        return QStringLiteral("doc.text");
    case BottomPanelTab::problems:
        return QStringLiteral("exclamationmark.triangle");
    }
    return {};
}

BottomPanel::BottomPanel(AppState& state, TerminalHolder* terminals, QWidget* parent)
    : QWidget(parent), m_state(state), m_terminals(terminals) {
    setObjectName(QStringLiteral("bottomPanel"));

    auto* strip = new TintStrip(QPalette::Window, 0.1f, this);
    strip->setObjectName(QStringLiteral("bottomPanelTabs"));

    auto* stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    for (BottomPanelTab tab : allTabs()) {
        auto* button = new QToolButton(strip);
        // The object name embeds the title, for example "bottomTab_Output".
        button->setObjectName(QStringLiteral("bottomTab_") + title(tab));
        button->setText(title(tab));
        button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        button->setAutoRaise(true);
        button->setFocusPolicy(Qt::NoFocus);
        Symbols::apply(button, symbol(tab));
        // A click only writes the state; the button's look and the content change later, through
        // the bottomPanelTabChanged connection.
        connect(button, &QToolButton::clicked, this, [this, tab] { m_state.setBottomPanelTab(tab); });
        stripLayout->addWidget(button);
        m_tabButtons.append(button);
    }
    stripLayout->addStretch(1);
    m_close = new QToolButton(strip);
    m_close->setObjectName(QStringLiteral("bottomPanelClose"));
    m_close->setAutoRaise(true);
    m_close->setFocusPolicy(Qt::NoFocus);
    m_close->setToolTip(QStringLiteral("Close"));
    Symbols::apply(m_close, QStringLiteral("xmark"));
    // Closing only clears the flag in AppState; the panel does not hide itself here.
    connect(m_close, &QToolButton::clicked, this, [this] { m_state.setShowBottomPanel(false); });
    stripLayout->addWidget(m_close);
    stripLayout->addSpacing(8);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // Only the strip goes in now; syncContent adds the content below it with stretch 1.
    layout->addWidget(strip);

    // Synchronously: a run opens the panel on Output and posts its first message in the
    // same turn, so the output view must be listening before that turn goes on.
    connect(&m_state, &AppState::bottomPanelTabChanged, this, [this] {
        syncTabButtons();
        syncContent();
    });
    // Theme changes re-colour whichever content is current.
    ThemeColors::observe(this, [this] { applyTheme(); });
    // Brings the buttons and content in line with the tab AppState already holds.
    syncTabButtons();
    syncContent();
}

QToolButton* BottomPanel::tabButton(BottomPanelTab tab) const {
    // The tab's position in allTabs indexes the button list; QList::value gives nullptr for an
    // index out of range.
    return m_tabButtons.value(int(allTabs().indexOf(tab)));
}

void BottomPanel::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // A style sheet fixes the colours it was made with: make it anew for the new palette.
    if (event->type() == QEvent::PaletteChange)
        syncTabButtons();
}

void BottomPanel::syncTabButtons() {
    // The selected tab is backed by the accent at 20% alpha; colours go into the sheet as
    // #AARRGGBB, so the alpha survives.
    QColor selected = SystemColors::accent(palette());
    selected.setAlphaF(0.2f);
    const QString text = SystemColors::primary(palette()).name(QColor::HexArgb);
    const QString selectedStyle =
        QStringLiteral("QToolButton { padding: 6px 12px; border: none; background: %1; color: %2; }")
            .arg(selected.name(QColor::HexArgb), text);
    const QString plainStyle =
        QStringLiteral("QToolButton { padding: 6px 12px; border: none; background: transparent; color: %1; }")
            .arg(text);
    for (BottomPanelTab tab : allTabs()) {
        QToolButton* button = tabButton(tab);
        const bool isSelected = tab == m_state.bottomPanelTab();
        // The property mirrors the selection alongside the style sheet.
        button->setProperty("selected", isSelected);
        button->setStyleSheet(isSelected ? selectedStyle : plainStyle);
    }
}

void BottomPanel::releaseTerminal() {
    // Only the holder's own terminal is given back. Clearing m_content keeps retireContent from
    // retiring a widget the holder owns again.
    if (m_terminals && m_content && m_content == m_terminals->terminal()) {
        m_terminals->giveBack(m_content);
        m_content = nullptr;
    }
}

void BottomPanel::retireContent() {
    releaseTerminal();
    // The pointer is cleared before retiring, so m_content never refers to a widget on its way
    // out.
    QWidget* content = m_content;
    m_content = nullptr;
    retireWidget(content);
}

void BottomPanel::syncContent() {
    const BottomPanelTab tab = m_state.bottomPanelTab();
    // m_content is a QPointer, so content that was deleted elsewhere reads as null and is made
    // again even for the same tab.
    if (m_content && tab == m_contentTab)
        return;
    retireContent();
    m_contentTab = tab;
    m_content = makeContent(tab);
    // layout() is the QVBoxLayout made in the constructor; stretch 1 gives the content all the
    // height below the strip.
    static_cast<QVBoxLayout*>(layout())->addWidget(m_content, 1);
    // Colours are applied before show so that the first paint already has them.
    applyTheme();
    m_content->show();
}

QWidget* BottomPanel::makeContent(BottomPanelTab tab) {
    switch (tab) {
    case BottomPanelTab::terminal:
        // Without a holder, each switch to Terminal makes a new terminal.
        return m_terminals ? m_terminals->take(this) : WorkbenchPieces::makeTerminal(this);
    case BottomPanelTab::output: {
        // What the runner kept of what it posted survives switching tabs and hiding the
        // panel; its own opening line was never posted and is not shown.
        auto* view = new OutputView(QStringLiteral("outputBottom"), this);
        view->appendTranscript(m_state.codeRunner().transcript(), m_state.codeRunner().headerLength());
        return view;
    }
    case BottomPanelTab::problems:
        return new ProblemsView(this);
    }
    return nullptr;
}

void BottomPanel::applyTheme() {
    // A terminal matches neither cast and is left to colour itself.
    if (auto* output = qobject_cast<OutputView*>(m_content))
        output->setColors(ThemeColors::background(), ThemeColors::text());
    else if (auto* problems = qobject_cast<ProblemsView*>(m_content))
        problems->setBackground(ThemeColors::background());
}
