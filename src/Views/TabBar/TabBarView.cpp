/*
 * Shows one tab per document of the app state, in the state's order, inside a scroll area with no
 * scroll bars. The row holds a tab and its separator at items 2i and 2i+1, followed by the new-tab
 * button and a stretch. sync matches tabs to documents by id. It keeps existing tabs, retires
 * those whose documents are gone, creates the missing ones and moves any misplaced tab into its
 * slot, then hides the last separator and updates the selection. Each tab's actions hold their
 * document weakly and look up its index when they run. Clipboard and reveal go through replaceable
 * seams.
 */
#include "TabBarView.h"

#include "App/AppState.h"
#include "App/UnsavedChangesPrompt.h"
#include "Services/FileReveal.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Shadow.h"
#include "Views/SymbolPainter.h"
#include "Views/TabBar/TabItemView.h"
#include "Views/ThemeColors.h"
#include "Views/WidgetLifetime.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>

namespace {

using ThemeColors::withAlpha;

// Without a trackpad there is no sideways swipe: the ordinary wheel scrolls the tabs.
class TabScrollArea : public QScrollArea {
public:
    using QScrollArea::QScrollArea;

protected:
    void wheelEvent(QWheelEvent* event) override {
        // Only a purely vertical wheel turn is turned into sideways scrolling, at half its delta.
        // One notch of 120 downward moves the bar 60 px to the right. Any sideways component is
        // left to the base handler.
        const QPoint delta = event->angleDelta();
        if (delta.y() != 0 && delta.x() == 0) {
            QScrollBar* bar = horizontalScrollBar();
            bar->setValue(bar->value() - delta.y() / 2);
            event->accept();
            return;
        }
        QScrollArea::wheelEvent(event);
    }
};

// The row the tabs sit in. It paints the selected tab's shadow, which reaches outside the tab.
class TabStrip : public QWidget {
public:
    using QWidget::QWidget;

protected:
    void paintEvent(QPaintEvent*) override {
        // The shadow uses the primary colour at a fifth of its opacity. The strip paints before
        // its children, so each shadow lies under its tab.
        QPainter p(this);
        QColor shadow = SystemColors::primary(palette());
        shadow.setAlphaF(0.2f * shadow.alphaF());
        for (QObject* child : children()) {
            auto* tab = qobject_cast<TabItemView*>(child);
            // Hidden tabs and tabs with no selection progress cast nothing. A tab partway through
            // selecting casts a shadow whose opacity equals its progress.
            if (!tab || !tab->isVisible() || tab->selectionProgress() <= 0)
                continue;
            p.setOpacity(tab->selectionProgress());
            // The tab's body rect is moved into strip coordinates by the tab's position.
            Shadow::paintRoundedRect(p, tab->bodyRect().translated(tab->pos()), TabItemView::cornerRadius,
                                     TabItemView::shadowRadius, shadow, QPointF(0, 1));
        }
    }
};

class NewTabButton : public QAbstractButton {
public:
    explicit NewTabButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("newTab"));
        setFocusPolicy(Qt::NoFocus);
        // Width is an 8 px margin, the 28 px square and another 8 px margin.
        setFixedSize(8 + 28 + 8, 28);
        setToolTip(QStringLiteral("New File"));
        setAccessibleName(QStringLiteral("New File"));
        Symbols::tag(this, QStringLiteral("plus"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        const QRect square(8, 0, 28, 28);
        QPainterPath path;
        path.addRoundedRect(QRectF(square), 6, 6);
        // The square darkens from 0.05 to 0.12 of the primary colour while pressed.
        p.fillPath(path, withAlpha(SystemColors::primary(palette()), isDown() ? 0.12f : 0.05f));
        // In the primary colour: the plus's thin strokes, fainter, read under 4.5:1 on the square.
        SymbolPainter::draw(p, QStringLiteral("plus"), square, 12, SystemColors::primary(palette()));
    }
};

class Separator : public QWidget {
public:
    explicit Separator(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("tabSeparator"));
        setFixedSize(1, 20);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter(this).fillRect(rect(), withAlpha(SystemColors::primary(palette()), 0.15f));
    }
};

} // namespace

// The default seams copy to the system clipboard and reveal through FileReveal. The second
// constructor accepts other seams.
TabBarView::Seams TabBarView::Seams::standard() {
    Seams seams;
    seams.copyText = [](const QString& text) { QGuiApplication::clipboard()->setText(text); };
    seams.reveal = [](const QString& path) { FileReveal::reveal(path); };
    return seams;
}

TabBarView::TabBarView(AppState& state, QWidget* parent) : TabBarView(state, Seams::standard(), parent) {}

TabBarView::TabBarView(AppState& state, Seams seams, QWidget* parent)
    : QWidget(parent), m_state(state), m_seams(std::move(seams)) {
    setObjectName(QStringLiteral("tabBar"));
    m_scroll = new TabScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The strip is resized with the viewport, so the stretch at the row's end has room to take up.
    m_scroll->setWidgetResizable(true);
    m_scroll->setFocusPolicy(Qt::NoFocus);
    m_scroll->setAutoFillBackground(false);
    m_scroll->viewport()->setAutoFillBackground(false);
    // The strip is created without a parent. setWidget below hands it to the scroll area.
    m_strip = new TabStrip;
    m_strip->setAutoFillBackground(false);
    m_row = new QHBoxLayout(m_strip);
    m_row->setContentsMargins(8, 4, 8, 4);
    m_row->setSpacing(1);
    m_newTab = new NewTabButton(m_strip);
    connect(m_newTab, &QAbstractButton::clicked, this, [this] { m_state.createNewTab(); });
    m_row->addWidget(m_newTab);
    // The button and the stretch start the row. Tabs are inserted in front of them, so the button
    // always ends up after the last tab.
    m_row->addStretch(1);
    m_scroll->setWidget(m_strip);

    auto* layout = new QHBoxLayout(this);
    // The 1 px bottom margin leaves free the row that paintEvent draws its line into.
    layout->setContentsMargins(0, 0, 0, 1); // the line along the bottom
    layout->addWidget(m_scroll);

    connect(&m_state, &AppState::documentsChanged, this, &TabBarView::sync);
    connect(&m_state, &AppState::currentDocumentIndexChanged, this, &TabBarView::syncSelection);
    // When saving state changes, every tab's flag is re-read from the state, not just the one that
    // changed.
    connect(&m_state, &AppState::savingChanged, this, [this] {
        for (TabItemView* tab : std::as_const(m_order))
            tab->setSaving(m_state.isSaving(tab->document()));
    });
    ThemeColors::observe(this, [this] {
        update();
        if (m_selected)
            m_selected->update();
    });
    sync();
}

int TabBarView::indexOf(const DocumentPtr& document) const {
    // Gives the document's position in the state's list, or -1 when it is not there.
    return int(m_state.documents().indexOf(document));
}

TabItemView* TabBarView::makeTab(const DocumentPtr& document) {
    // Every action finds the document's place when it runs: the list may have changed.
    const std::weak_ptr<Document> weak = document;
    // Wraps an index action so it runs against the document's current index. A document that has
    // left the list gives -1, and the action is skipped.
    auto at = [this, weak](auto fn) {
        return [this, weak, fn] {
            const int index = indexOf(weak.lock());
            if (index >= 0)
                fn(index);
        };
    };
    TabItemView::Actions actions;
    actions.onSelect = at([this](int i) { m_state.setCurrentDocumentIndex(i); });
    actions.onClose = at([this](int i) { UnsavedChangesPrompt::closeTab(m_state, i); });
    actions.onCloseOthers = at([this](int i) { UnsavedChangesPrompt::closeOtherTabs(m_state, i); });
    // Close-all needs no index, so it is not wrapped.
    actions.onCloseAll = [this] { UnsavedChangesPrompt::closeAllTabs(m_state); };
    // A missing seam turns copy and reveal into no-ops.
    actions.copyPath = [this](const QString& path) {
        if (m_seams.copyText)
            m_seams.copyText(path);
    };
    actions.reveal = [this](const QString& path) {
        if (m_seams.reveal)
            m_seams.reveal(path);
    };
    auto* tab = new TabItemView(document, std::move(actions), m_strip);
    tab->setSaving(m_state.isSaving(document));
    // Each tab gets its own separator on the strip, kept in m_separators under the tab.
    auto* separator = new Separator(m_strip);
    m_separators.insert(tab, separator);
    return tab;
}

void TabBarView::sync() {
    const QList<DocumentPtr>& documents = m_state.documents();
    QHash<QUuid, TabItemView*> kept;
    kept.reserve(documents.size());
    // Tabs are matched to documents by id, so a document that is still listed keeps its tab
    // widget.
    for (const DocumentPtr& document : documents) {
        if (TabItemView* tab = m_tabs.value(document->id()))
            kept.insert(document->id(), tab);
    }
    // Tabs whose documents went.
    for (TabItemView* tab : std::as_const(m_order)) {
        // A tab survives only if its document's id still maps to this very tab.
        if (kept.value(tab->document()->id()) == tab)
            continue;
        // The selection is cleared before the tab is retired, so syncSelection never calls
        // setSelected on a retired tab.
        if (tab == m_selected)
            m_selected = nullptr;
        QWidget* separator = m_separators.take(tab);
        QWidget* w = tab;
        retireWidget(w);
        retireWidget(separator);
    }
    m_tabs = kept;

    // The state never reorders documents, so the kept tabs are in order already and each new
    // one goes in at its place: two layout items per tab.
    QList<TabItemView*> order;
    order.reserve(documents.size());
    for (int i = 0; i < documents.size(); ++i) {
        const DocumentPtr& document = documents[i];
        TabItemView* tab = m_tabs.value(document->id());
        if (!tab) {
            tab = makeTab(document);
            m_tabs.insert(document->id(), tab);
        }
        // A tab whose slot at 2i holds something else is moved there together with its separator.
        // For example, with row [A, sepA, button, stretch] and documents [A, B], B finds the
        // button at item 2 and is inserted at 2 and 3.
        if (m_row->itemAt(2 * i) == nullptr || m_row->itemAt(2 * i)->widget() != tab) {
            m_row->removeWidget(tab);
            m_row->removeWidget(m_separators.value(tab));
            m_row->insertWidget(2 * i, tab);
            m_row->insertWidget(2 * i + 1, m_separators.value(tab));
            // Inserted tabs are shown explicitly.
            tab->show();
        }
        order.append(tab);
    }
    // Separators go between tabs only.
    for (int i = 0; i < order.size(); ++i)
        m_separators.value(order[i])->setVisible(i + 1 < order.size());
    m_order = order;
    // The selection is synced at the end, since a new tab may be the current document's.
    syncSelection();
}

void TabBarView::syncSelection() {
    const DocumentPtr current = m_state.currentDocument();
    // A current document whose tab does not exist, or no current document at all, leaves no tab
    // selected.
    TabItemView* selected = current ? m_tabs.value(current->id()) : nullptr;
    if (selected == m_selected)
        return;
    if (m_selected)
        m_selected->setSelected(false);
    m_selected = selected;
    if (m_selected)
        m_selected->setSelected(true);
}

QList<QWidget*> TabBarView::visibleSeparators() const {
    QList<QWidget*> shown;
    for (TabItemView* tab : m_order) {
        // isHidden looks at the separator's own hidden flag, so the answer does not depend on
        // whether the bar itself is on screen. Separators are listed in tab order.
        if (QWidget* separator = m_separators.value(tab); separator && !separator->isHidden())
            shown.append(separator);
    }
    return shown;
}

void TabBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    const QColor top = ThemeColors::gutter();
    QColor bottom = top;
    // The fill fades from the gutter colour at the top to 95% of its opacity at the bottom. A 1 px
    // line is then drawn in the bottom row kept free by the layout margin.
    bottom.setAlphaF(top.alphaF() * 0.95f);
    QLinearGradient fill(0, 0, 0, height());
    fill.setColorAt(0, top);
    fill.setColorAt(1, bottom);
    p.fillRect(rect(), fill);
    p.fillRect(QRect(0, height() - 1, width(), 1), withAlpha(SystemColors::primary(palette()), 0.15f));
}
