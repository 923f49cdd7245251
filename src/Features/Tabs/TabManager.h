#pragma once

#include "Models/Document.h"

#include <QList>
#include <QObject>
#include <QUuid>
#include <optional>

// A list of tabs with a selection, independent of the application state. A tab is known
// by its own id; adding a document that already has a tab selects that tab instead.
class TabManager : public QObject {
    Q_OBJECT
public:
    struct TabItem {
        QUuid id;
        DocumentPtr document;
    };

    TabManager() = default;

    const QList<TabItem>& tabs() const { return m_tabs; }
    std::optional<QUuid> selectedTabId() const { return m_selectedTabId; }

    // Appends a tab for `document` and selects it; returns the tab's id.
    QUuid addTab(const DocumentPtr& document);
    // Removes the tab; when it was selected, its right neighbour (else its left one) is selected.
    void closeTab(const QUuid& id);
    // Selects the tab; an unknown id changes nothing.
    void selectTab(const QUuid& id);

signals:
    void tabsChanged();
    void selectedTabIdChanged();

private:
    void setSelected(std::optional<QUuid> id);

    QList<TabItem> m_tabs;
    std::optional<QUuid> m_selectedTabId;
};
