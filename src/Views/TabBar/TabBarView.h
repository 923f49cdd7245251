#pragma once

#include "Models/Document.h"

#include <QHash>
#include <QList>
#include <QUuid>
#include <QWidget>
#include <functional>

class AppState;
class QAbstractButton;
class QHBoxLayout;
class QScrollArea;
class TabItemView;

// One tab per open document, in the application state's order, the current one marked,
// then the new-tab button. Tabs are known by their document's id and kept across changes
// of the list: opening or closing a document adds or removes one tab, switching touches
// two. Closing asks about unsaved changes first.
class TabBarView : public QWidget {
    Q_OBJECT
public:
    // What the context menu reaches beyond the application state.
    struct Seams {
        std::function<void(const QString& text)> copyText; // the clipboard
        std::function<void(const QString& path)> reveal;   // the file manager
        static Seams standard();
    };

    explicit TabBarView(AppState& state, QWidget* parent = nullptr);
    TabBarView(AppState& state, Seams seams, QWidget* parent = nullptr);

    // The tabs in order, and the one showing the document with this id.
    QList<TabItemView*> tabs() const { return m_order; }
    TabItemView* tab(const QUuid& documentId) const { return m_tabs.value(documentId); }
    QList<QWidget*> visibleSeparators() const;
    QAbstractButton* newTabButton() const { return m_newTab; }
    QScrollArea* scrollArea() const { return m_scroll; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void syncSelection();
    TabItemView* makeTab(const DocumentPtr& document);
    int indexOf(const DocumentPtr& document) const;

    AppState& m_state;
    Seams m_seams;
    QScrollArea* m_scroll = nullptr;
    QWidget* m_strip = nullptr;
    QHBoxLayout* m_row = nullptr;
    QAbstractButton* m_newTab = nullptr;
    QHash<QUuid, TabItemView*> m_tabs;
    QHash<TabItemView*, QWidget*> m_separators; // the line after each tab
    QList<TabItemView*> m_order;
    TabItemView* m_selected = nullptr;
};
