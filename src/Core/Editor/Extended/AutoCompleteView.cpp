/*
 * Builds the suggestion list as a scroll area of fixed-height rows and wraps it in a translucent
 * pop-up window that never takes focus and paints a soft shadow around the list. The manager's
 * suggestionsChanged rebuilds every row, while selectedIndexChanged only re-marks and scrolls the
 * existing ones. A row click sets the manager's selection and confirms it. makeWindow creates the
 * window, place sizes it from a row count, and outline gives the rounded frame that the list
 * background and a selected row are clipped to.
 */
#include "AutoCompleteView.h"

#include "AutoCompleteManager.h"
#include "CompletionRow.h"

#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QVBoxLayout>
#include <algorithm>

AutoCompleteView::AutoCompleteView(AutoCompleteManager* manager, QWidget* parent)
    : QScrollArea(parent), m_manager(manager), m_content(new QWidget), m_layout(new QVBoxLayout(m_content)) {
    // No margins or spacing, so row i starts exactly at i * CompletionRow::height, which
    // followSelection's scroll arithmetic relies on.
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
    // Nothing fills itself, so only the rounded outline painted in paintEvent is opaque and the
    // corners stay see-through.
    viewport()->setAutoFillBackground(false);
    m_content->setAutoFillBackground(false);
    if (manager) {
        connect(manager, &AutoCompleteManager::suggestionsChanged, this, &AutoCompleteView::rebuild);
        connect(manager, &AutoCompleteManager::selectedIndexChanged, this,
                &AutoCompleteView::followSelection);
    }
    rebuild();
}

void AutoCompleteView::rebuild() {
    for (CompletionRow* row : std::as_const(m_rows))
        delete row;
    m_rows.clear();
    if (!m_manager)
        return;
    const QList<CompletionItem>& items = m_manager->suggestions();
    for (int i = 0; i < items.size(); ++i) {
        auto* row = new CompletionRow(items.at(i), i == m_manager->selectedIndex(), m_content);
        // Each row keeps its own index i, so a click selects that suggestion and confirms it,
        // which inserts it and hides the pop-up.
        connect(row, &CompletionRow::clicked, this, [this, i] {
            if (!m_manager)
                return;
            m_manager->setSelectedIndex(i);
            m_manager->confirmSelection();
        });
        // Inserting at i keeps the rows in suggestion order ahead of the trailing stretch, which
        // holds them at the top.
        m_layout->insertWidget(i, row);
        m_rows.append(row);
    }
    followSelection();
}

void AutoCompleteView::followSelection() {
    const int selected = m_manager ? m_manager->selectedIndex() : -1;
    for (int i = 0; i < m_rows.size(); ++i)
        m_rows.at(i)->setSelected(i == selected);
    if (selected < 0 || selected >= m_rows.size())
        return;
    // The selected row is centred in the visible part.
    const int centre = selected * CompletionRow::height + CompletionRow::height / 2;
    verticalScrollBar()->setValue(centre - viewport()->height() / 2);
}

void AutoCompleteView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    painter.setRenderHint(QPainter::Antialiasing);
    painter.fillPath(outline(*viewport()), palette().color(QPalette::Base));
    painter.end();
    QScrollArea::paintEvent(event);
}

QPainterPath AutoCompleteView::outline(const QWidget& widget) {
    const AutoCompleteView* list = nullptr;
    // Walks up from the widget to the first AutoCompleteView, itself included; a widget outside
    // any list gets its own plain rectangle.
    for (const QWidget* w = &widget; w && !list; w = w->parentWidget())
        list = qobject_cast<const AutoCompleteView*>(w);
    QPainterPath path;
    if (!list) {
        path.addRect(QRectF(widget.rect()));
        return path;
    }
    // The list's rounded frame, whatever the scroll position of the row asking.
    const QPoint origin = widget.mapFrom(list, QPoint(0, 0));
    path.addRoundedRect(QRectF(QPointF(origin), QSizeF(list->size())), cornerRadius, cornerRadius);
    return path;
}

namespace {

// The pop-up's window: transparent, with the list inset by the shadow's room and the
// shadow painted in that room.
class CompletionPopup : public QWidget {
public:
    explicit CompletionPopup(AutoCompleteManager* manager) : list(new AutoCompleteView(manager, this)) {
        // A floating list that typing never reaches: the keyboard stays with the text view.
        setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                       Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
        setAttribute(Qt::WA_ShowWithoutActivating);
        setAttribute(Qt::WA_TranslucentBackground);
        setFocusPolicy(Qt::NoFocus);
    }
    AutoCompleteView* list;

protected:
    // Leaves a shadowRadius-wide band on each side of the list; paintEvent draws the shadow there.
    void resizeEvent(QResizeEvent*) override {
        const int m = AutoCompleteView::shadowRadius;
        list->setGeometry(rect().adjusted(m, m, -m, -m));
    }
    void paintEvent(QPaintEvent*) override {
        // A blur of the list's outline: rings that fade outwards, their alphas summing to
        // the shadow's opacity at the list's edge.
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        const QRectF frame = list->geometry();
        const int steps = AutoCompleteView::shadowRadius;
        // Drawn from the outermost ring inwards, each one pixel tighter and overlapping the ones
        // outside it, so alpha builds towards the list's edge: the ring at i = 1 alone has 0.33 *
        // (10/11)^2 * 0.35, about 0.095, the one at i = 10 about 0.001.
        for (int i = steps; i >= 1; --i) {
            const double fade = 1.0 - double(i) / (steps + 1);
            QColor color(Qt::black);
            color.setAlphaF(float(AutoCompleteView::shadowOpacity * fade * fade * 0.35));
            painter.setBrush(color);
            const double r = AutoCompleteView::cornerRadius + i;
            painter.drawRoundedRect(frame.adjusted(-i, -i, i, i), r, r);
        }
    }
};

} // namespace

std::unique_ptr<QWidget> AutoCompleteView::makeWindow(AutoCompleteManager* manager) {
    return std::make_unique<CompletionPopup>(manager);
}

AutoCompleteView* AutoCompleteView::listOf(QWidget& window) {
    // A makeWindow pop-up yields its inner list, a bare list is returned as is, and any other
    // widget gives null.
    if (auto* popup = dynamic_cast<CompletionPopup*>(&window))
        return popup->list;
    return qobject_cast<AutoCompleteView*>(&window);
}

void AutoCompleteView::place(QWidget& window, QPoint wordBottomLeft, int rows) {
    // Example: 3 rows give 84 pixels, lowered by (200 - 84) / 2 = 58; 10 rows would be 280, so
    // they are clamped to 200 and not lowered.
    const int height = std::clamp(rows * CompletionRow::height, 0, maximumHeight);
    // A pop-up grows by shadowRadius on every side and shifts up and left by as much, so its list
    // still lands on the computed spot; 3 rows make a 320 by 104 window.
    const int m = listOf(window) == &window ? 0 : shadowRadius;
    window.setGeometry(wordBottomLeft.x() - m, wordBottomLeft.y() + (maximumHeight - height) / 2 - m,
                       width + 2 * m, height + 2 * m);
}
