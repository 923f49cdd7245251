/*
 * Builds the main window's content and keeps it in step with AppState. The constructor creates the
 * fixed pieces once and wires every layout-relevant state signal to sync. sync asks
 * MainWindowLayout which optional pieces should exist. It creates or retires each one together
 * with its divider, does the same for the overlay layers, and then calls relayout. relayout places
 * everything by MainWindowLayout::compute, based on the widgets that actually exist. A resize runs
 * only relayout.
 */
#include "WorkbenchView.h"

#include "App/AppState.h"
#include "Style/PaletteFollow.h"
#include "Style/SystemColors.h"
#include "Views/BottomPanel/BottomPanel.h"
#include "Views/BottomPanel/TerminalHolder.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/OverlayLayer.h"
#include "Views/Overlays/EditorAreaOverlayEditor.h"
#include "Views/ThemeColors.h"
#include "Views/WidgetLifetime.h"
#include "Views/WorkbenchPieces.h"

using MainWindowLayout::Overlay;

namespace {

// A plain line between two pieces; it cannot be dragged.
QWidget* makeDivider(const QString& name, QWidget* parent) {
    auto* line = new QWidget(parent);
    line->setObjectName(name);
    line->setAutoFillBackground(true);
    PaletteFollow::keepRole(line, QPalette::Window, [](const QPalette& palette) {
        QColor c = SystemColors::primary(palette);
        // The divider takes the palette's primary colour at 15% opacity, so it stays faint against
        // the background.
        c.setAlphaF(0.15f);
        return c;
    });
    return line;
}

} // namespace

WorkbenchView::WorkbenchView(AppState& state, const MenuServices& services, QWidget* parent)
    : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("workbench"));
    setMinimumSize(MainWindowLayout::minimumSize);
    setAutoFillBackground(true);

    m_toolbar = WorkbenchPieces::makeToolbar(m_state, services, this);
    m_tabBar = WorkbenchPieces::makeTabBar(m_state, this);
    m_editorArea = new EditorArea(m_state, this);
    // Must follow the editor area, which it takes by reference.
    m_overlayEditor = new EditorAreaOverlayEditor(m_state, *m_editorArea, this);
    m_statusBar = WorkbenchPieces::makeStatusBar(m_state, this);
    // Created before the first sync, because the bottom panel's maker hands m_terminals to each
    // new BottomPanel.
    m_terminals = new TerminalHolder(m_state, this);

    for (auto signal :
         {&AppState::showSidebarChanged, &AppState::showBottomPanelChanged, &AppState::currentDocumentChanged,
          &AppState::documentsChanged, &AppState::currentDocumentIndexChanged,
          &AppState::showQuickOpenChanged, &AppState::showSearchChanged, &AppState::showGoToLineChanged})
        connect(&m_state, signal, this, [this] { sync(); });
    ThemeColors::observe(this, [this] { applyTheme(); });
    applyTheme();
    sync();
}

void WorkbenchView::sync() {
    const MainWindowLayout::Presence presence = MainWindowLayout::presence(m_state);

    syncPiece(presence.sidebar, m_sidebar, m_sidebarDivider, QStringLiteral("sidebarDivider"),
              [this] { return WorkbenchPieces::makeSidebar(m_state, this); });
    // Must come before the syncPiece below retires the panel, so the terminal goes back to the
    // holder instead of being deleted with the panel.
    if (!presence.bottomPanel && m_bottomPanel)
        static_cast<BottomPanel*>(m_bottomPanel)->releaseTerminal(); // kept, with what it runs
    syncPiece(presence.bottomPanel, m_bottomPanel, m_bottomDivider, QStringLiteral("bottomDivider"),
              [this] { return new BottomPanel(m_state, m_terminals, this); });

    // The lesson panel belongs to the lesson it was made for; another lesson gets a new one.
    const DocumentPtr document = m_state.currentDocument();
    // The document is dereferenced only when the layout says a lesson panel is present.
    const std::optional<LessonInfo> lesson =
        presence.lessonPanel ? document->lessonInfo() : std::optional<LessonInfo>();
    // A change of lesson, including from a lesson to none, retires the old panel first. The empty
    // name and maker go unused when present is false. For example, going from lesson A to lesson B
    // retires A's panel here, and the call below then finds the pointer null and builds a panel
    // for B. With the same lesson, both calls do nothing.
    if (lesson != m_lessonShown)
        syncPiece(false, m_lessonPanel, m_lessonDivider, {}, {});
    m_lessonShown = lesson;
    syncPiece(
        lesson.has_value(), m_lessonPanel, m_lessonDivider, QStringLiteral("lessonDivider"),
        [this, &lesson] { return WorkbenchPieces::makeLessonPanel(*lesson, m_state.codeRunner(), this); });

    syncOverlays();
    // Runs after the overlays so that new layers are fitted too.
    relayout();
}

void WorkbenchView::syncPiece(bool present, QWidget*& piece, QWidget*& divider, const QString& dividerName,
                              const std::function<QWidget*()>& make) {
    // When the piece is present and already built, nothing happens; a divider is only ever made
    // together with its piece.
    if (present && !piece) {
        piece = make();
        divider = makeDivider(dividerName, this);
        piece->show();
        divider->show();
    } else if (!present) {
        // retireWidget nulls both fields, which is how relayout and the accessors learn that they
        // are gone.
        retireWidget(piece);
        retireWidget(divider);
    }
}

void WorkbenchView::syncOverlays() {
    const QList<Overlay> open = MainWindowLayout::openOverlays(m_state);
    bool added = false;
    for (Overlay kind : MainWindowLayout::overlayOrder) {
        OverlayLayer* layer = m_overlays.value(kind);
        if (open.contains(kind) && !layer) {
            QWidget* panel = WorkbenchPieces::makeOverlayPanel(kind, m_state, *m_overlayEditor, nullptr);
            // Closing only clears the overlay's flag in the state; the layer itself is removed by
            // a later sync that no longer finds it open.
            auto dismiss = [this, kind] {
                switch (kind) {
                case Overlay::quickOpen:
                    m_state.setShowQuickOpen(false);
                    break;
                case Overlay::search:
                    m_state.setShowSearch(false);
                    break;
                case Overlay::goToLine:
                    m_state.setShowGoToLine(false);
                    break;
                }
            };
            layer = new OverlayLayer(kind, panel, dismiss, this);
            m_overlays.insert(kind, layer);
            layer->show();
            // The newest overlay's panel takes the keyboard focus.
            panel->setFocus();
            added = true;
        } else if (!open.contains(kind) && layer) {
            // Removed from the map before it is retired, so the map never holds a widget that is
            // awaiting deletion; the local copy is what retireWidget nulls.
            m_overlays.remove(kind);
            QWidget* w = layer;
            retireWidget(w);
        }
    }
    if (added) {
        // Whatever order they opened in, quick open lies lowest and go to line on top.
        for (Overlay kind : MainWindowLayout::overlayOrder) {
            // Each raise puts a layer above the ones raised before, so the last overlay in
            // overlayOrder ends up on top.
            if (OverlayLayer* layer = m_overlays.value(kind))
                layer->raise();
        }
    }
}

void WorkbenchView::relayout() {
    // Built from the widgets that exist, not from the state, so no geometry is ever applied
    // through a null piece.
    const MainWindowLayout::Presence presence{m_sidebar != nullptr, m_bottomPanel != nullptr,
                                              m_lessonPanel != nullptr};
    const MainWindowLayout::Geometry g = MainWindowLayout::compute(size(), presence);
    m_toolbar->setGeometry(g.toolbar);
    m_tabBar->setGeometry(g.tabBar);
    m_editorArea->setGeometry(g.editorArea);
    m_statusBar->setGeometry(g.statusBar);
    if (m_sidebar) {
        m_sidebar->setGeometry(g.sidebar);
        m_sidebarDivider->setGeometry(g.sidebarDivider);
    }
    if (m_bottomPanel) {
        m_bottomPanel->setGeometry(g.bottomPanel);
        m_bottomDivider->setGeometry(g.bottomDivider);
    }
    if (m_lessonPanel) {
        m_lessonPanel->setGeometry(g.lessonPanel);
        m_lessonDivider->setGeometry(g.lessonDivider);
    }
    for (OverlayLayer* layer : m_overlays)
        layer->fitToParent();
}

void WorkbenchView::resizeEvent(QResizeEvent* event) {
    // The base handler runs first, then the pieces are placed for the new size.
    QWidget::resizeEvent(event);
    relayout();
}

void WorkbenchView::applyTheme() {
    QPalette p = palette();
    // Auto fill is on, so the workbench paints this colour behind all its pieces.
    p.setColor(QPalette::Window, ThemeColors::background());
    setPalette(p);
}
