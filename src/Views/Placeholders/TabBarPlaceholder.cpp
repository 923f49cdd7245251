/*
 * Mirrors the application's document list in a QTabBar. Each change of the list or of the current
 * index rebuilds every tab from scratch, and a tab switch made by the user writes the current
 * index back to the state. Titles update in place through connections owned by a watcher object
 * that each rebuild replaces. Closing a tab goes through the unsaved-changes prompt.
 */
#include "TabBarPlaceholder.h"

#include "App/AppState.h"
#include "App/UnsavedChangesPrompt.h"
#include "Style/Symbols.h"

#include <QHBoxLayout>
#include <QTabBar>
#include <QToolButton>

TabBarPlaceholder::TabBarPlaceholder(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("tabBar"));
    m_tabs = new QTabBar(this);
    m_tabs->setTabsClosable(true);
    m_tabs->setExpanding(false);
    m_tabs->setDocumentMode(true);
    m_tabs->setFocusPolicy(Qt::NoFocus);
    auto* plus = new QToolButton(this);
    plus->setObjectName(QStringLiteral("newTab"));
    plus->setAutoRaise(true);
    plus->setToolTip(QStringLiteral("New File"));
    Symbols::apply(plus, QStringLiteral("plus"));

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(8, 0, 8, 0);
    layout->setSpacing(1);
    layout->addWidget(m_tabs);
    layout->addWidget(plus);
    layout->addStretch(1);

    connect(plus, &QToolButton::clicked, this, [this] { m_state.newTab(); });
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // While rebuilding, removeTab, addTab and setCurrentIndex emit currentChanged with passing
        // indices, and -1 once the bar is empty. The guard keeps those from being written into the
        // state.
        if (!m_rebuilding && index >= 0)
            m_state.setCurrentDocumentIndex(index);
    });
    connect(m_tabs, &QTabBar::tabCloseRequested, this,
            [this](int index) { UnsavedChangesPrompt::closeTab(m_state, index); });
    connect(&m_state, &AppState::documentsChanged, this, [this] { rebuild(); });
    connect(&m_state, &AppState::currentDocumentIndexChanged, this, [this] { rebuild(); });
    rebuild();
}

static QString tabText(const Document& document) {
    QString title = document.title();
    // A single & would become a keyboard mnemonic in the tab. Doubling it shows it literally, so
    // "a&b" turns into "a&&b".
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

void TabBarPlaceholder::rebuild() {
    m_rebuilding = true;
    // Deleting the previous watcher breaks every title connection of the last build. Without this,
    // documents would pile up duplicate handlers.
    delete m_titleWatch;
    m_titleWatch = new QObject(this);
    while (m_tabs->count() > 0)
        m_tabs->removeTab(0);
    for (const DocumentPtr& document : m_state.documents()) {
        m_tabs->addTab(tabText(*document));
        // Titles follow the documents (" *" while modified, the new name after Save As).
        connect(document.get(), &Document::titleChanged, m_titleWatch,
                [this, weak = std::weak_ptr(document)] {
                    // The weak pointer keeps the connection from holding a closed document alive.
                    // Once the document is gone, the lock fails and nothing happens.
                    if (const DocumentPtr d = weak.lock()) {
                        // The tab index is looked up when the title changes, not captured, because
                        // it is only valid until the next rebuild. The bounds check guards against
                        // a document not shown as a tab.
                        const int i = int(m_state.documents().indexOf(d));
                        if (i >= 0 && i < m_tabs->count())
                            m_tabs->setTabText(i, tabText(*d));
                    }
                });
    }
    // A current index past the last tab is not applied, and the bar keeps whatever selection it
    // already has.
    if (m_state.currentDocumentIndex() < m_tabs->count())
        m_tabs->setCurrentIndex(m_state.currentDocumentIndex());
    m_rebuilding = false;
}
