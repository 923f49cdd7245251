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
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    setWidget(m_content);
    setWidgetResizable(true);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setFocusPolicy(Qt::NoFocus);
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
        connect(row, &CompletionRow::clicked, this, [this, i] {
            if (!m_manager)
                return;
            m_manager->setSelectedIndex(i);
            m_manager->confirmSelection();
        });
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
    QPainterPath path;
    path.addRoundedRect(QRectF(viewport()->rect()), 8, 8);
    painter.fillPath(path, palette().color(QPalette::Base));
    painter.end();
    QScrollArea::paintEvent(event);
}

std::unique_ptr<QWidget> AutoCompleteView::makeWindow(AutoCompleteManager* manager) {
    auto window = std::make_unique<AutoCompleteView>(manager);
    // A floating list that typing never reaches: the keyboard stays with the text view.
    window->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowDoesNotAcceptFocus |
                           Qt::WindowStaysOnTopHint | Qt::BypassWindowManagerHint);
    window->setAttribute(Qt::WA_ShowWithoutActivating);
    window->setAttribute(Qt::WA_TranslucentBackground);
    window->setFocusPolicy(Qt::NoFocus);
    return window;
}

void AutoCompleteView::place(QWidget& window, QPoint wordBottomLeft, int rows) {
    const int height = std::clamp(rows * CompletionRow::height, 0, maximumHeight);
    window.setGeometry(wordBottomLeft.x(), wordBottomLeft.y() + (maximumHeight - height) / 2, width, height);
}
