/*
 * Keeps an ordered list of tabs and an optional selected id. Each change to the list emits
 * tabsChanged, and each selection change goes through setSelected, which signals only when the id
 * differs.
 */
#include "TabManager.h"

QUuid TabManager::addTab(const DocumentPtr& document) {
    if (!document)
        return {};
    for (const TabItem& tab : std::as_const(m_tabs)) {
        if (tab.document == document) {
            setSelected(tab.id);
            return tab.id;
        }
    }
    const TabItem tab{QUuid::createUuid(), document};
    m_tabs.append(tab);
    emit tabsChanged();
    setSelected(tab.id);
    return tab.id;
}

void TabManager::closeTab(const QUuid& id) {
    const auto it =
        std::find_if(m_tabs.begin(), m_tabs.end(), [&id](const TabItem& t) { return t.id == id; });
    if (it == m_tabs.end())
        return;
    // After removal, the right neighbour sits at index. Closing the last of three tabs gives
    // min(2, 1) = 1, the left neighbour.
    const qsizetype index = it - m_tabs.begin();
    m_tabs.removeAt(index);
    // The list change is signalled before the selection moves.
    emit tabsChanged();
    if (m_selectedTabId != id)
        return;
    if (m_tabs.isEmpty())
        setSelected(std::nullopt);
    else
        setSelected(m_tabs[std::min(index, m_tabs.size() - 1)].id);
}

void TabManager::selectTab(const QUuid& id) {
    for (const TabItem& tab : std::as_const(m_tabs)) {
        if (tab.id == id) {
            setSelected(id);
            return;
        }
    }
}

void TabManager::setSelected(std::optional<QUuid> id) {
    if (id == m_selectedTabId)
        return;
    m_selectedTabId = id;
    emit selectedTabIdChanged();
}
