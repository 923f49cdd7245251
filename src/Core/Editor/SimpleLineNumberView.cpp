/*
 * Paints the gutter from the rows GutterRows computes for the attached text view. For each row
 * that meets the exposed rectangle it draws the lesson band, then the fold arrow, then the number,
 * so the number lands over the band. Presses and hovers in the fold hit area find the row under
 * the pointer and act only when a fold region starts on its line. A press is handed on through
 * onFoldToggle, and the view then repaints.
 */
#include "SimpleLineNumberView.h"

#include "CodeFoldingManager.h"
#include "EditorTextView.h"
#include "GutterRows.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

SimpleLineNumberView::SimpleLineNumberView(QWidget* parent) : QWidget(parent) {
    textColor = SystemColors::color(SystemColor::gray);
    foldIndicatorColor = SystemColors::color(SystemColor::gray);
    lessonNumberColor = SystemColors::color(SystemColor::blue);
    lessonHighlightColor = lessonNumberColor;
    // The band is the lesson number colour at 10 % opacity, so lesson numbers stay readable over
    // it.
    lessonHighlightColor.setAlphaF(0.1f);
    setMouseTracking(true);
}

void SimpleLineNumberView::setLessonRegion(std::optional<GutterGeometry::LineRange> region) {
    // Setting the same region again costs no repaint.
    if (region == m_lessonRegion)
        return;
    m_lessonRegion = region;
    update();
}

QList<GutterGeometry::Row> SimpleLineNumberView::visibleRows() const {
    // With no text view, or once it is destroyed (it is a QPointer), there are no rows: only the
    // background is painted and presses do nothing.
    return textView ? GutterRows::visibleRows(*textView, *this) : QList<GutterGeometry::Row>{};
}

bool SimpleLineNumberView::startsFoldRegion(int line) const {
    return codeFoldingManager && codeFoldingManager->regionAt(line).has_value();
}

void SimpleLineNumberView::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    PaintData data{painter, Fonts::monospaced(int(GutterGeometry::numberFontSize))};
    paintBackground(data);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setFont(data.numberFont);
    const QRect exposed = event->rect();
    for (const GutterGeometry::Row& row : visibleRows()) {
        // Rows with no height are skipped, as are rows wholly above or below the exposed
        // rectangle; QRect::bottom() is one less than top plus height, hence the +1.
        if (row.height <= 0 || row.top + row.height < exposed.top() || row.top > exposed.bottom() + 1)
            continue;
        paintLessonBand(data, row);
        paintFoldIndicator(data, row);
        paintLineNumber(data, row);
    }
}

void SimpleLineNumberView::paintBackground(PaintData& data) {
    data.painter.fillRect(rect(), backgroundColor); // clipped to what is exposed
}

void SimpleLineNumberView::paintLessonBand(PaintData& data, const GutterGeometry::Row& row) {
    if (m_lessonRegion && m_lessonRegion->contains(row.shownNumber()))
        data.painter.fillRect(GutterGeometry::lessonBandRect(width(), row), lessonHighlightColor);
}

void SimpleLineNumberView::paintFoldIndicator(PaintData& data, const GutterGeometry::Row& row) {
    if (!codeFoldingManager)
        return;
    // Only a line where a fold region starts gets an arrow; a folded region's arrow is orange.
    const auto region = codeFoldingManager->regionAt(row.line);
    if (!region)
        return;
    const bool folded = codeFoldingManager->isFolded(*region);
    data.painter.setPen(Qt::NoPen);
    data.painter.setBrush(folded ? SystemColors::color(SystemColor::orange) : foldIndicatorColor);
    data.painter.drawPolygon(GutterGeometry::foldTriangle(row, folded));
}

void SimpleLineNumberView::paintLineNumber(PaintData& data, const GutterGeometry::Row& row) {
    if (row.shownNumber() == 0)
        return; // a later piece of a long line
    const QString number = QString::number(row.shownNumber());
    const QFontMetricsF metrics(data.numberFont);
    const QSizeF size(metrics.horizontalAdvance(number), metrics.height());
    // The number's measured size is passed so GutterGeometry can place it within the gutter width.
    const QPointF origin = GutterGeometry::numberOrigin(width(), row, size);
    const bool inLesson = m_lessonRegion && m_lessonRegion->contains(row.shownNumber());
    data.painter.setPen(inLesson ? lessonNumberColor : textColor);
    // drawText takes a baseline point, so the ascent is added to the top-left origin.
    data.painter.drawText(QPointF(origin.x(), origin.y() + metrics.ascent()), number);
}

void SimpleLineNumberView::mousePressEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    // The x test comes first, so a press outside the fold column never computes the visible rows.
    if (!GutterGeometry::isInFoldHitArea(at.x()) || !textView)
        return;
    const auto row = GutterGeometry::rowAt(visibleRows(), at.y());
    if (!row || !startsFoldRegion(row->line))
        return;
    if (onFoldToggle)
        onFoldToggle(row->line);
    update();
}

void SimpleLineNumberView::mouseMoveEvent(QMouseEvent* event) {
    const QPointF at = event->position();
    bool overArrow = false;
    if (GutterGeometry::isInFoldHitArea(at.x())) {
        const auto row = GutterGeometry::rowAt(visibleRows(), at.y());
        // The pointing hand shows only over a row whose line starts a fold region; anywhere else
        // the cursor is reset.
        overArrow = row && startsFoldRegion(row->line);
    }
    if (overArrow)
        setCursor(Qt::PointingHandCursor);
    else
        unsetCursor();
}
