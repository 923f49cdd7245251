/*
 * Draws a diff document as a vertical list of rows inside a scroll area and lets the user collapse
 * hunks, apply single hunks and select and copy text. rebuildRows turns the document, the view
 * mode and the collapsed set into rows plus a table of each row's top, and rowAt, painting, button
 * layout and selection all read that table together with the scroll bar values. Only the rows in
 * view are painted, each by the helper for its kind, and a reused pool of chevron and action
 * buttons is placed over the visible hunk bars. A selection is an anchor and a caret, each a row
 * and a character index, kept on one side when the layout is side by side.
 */
#include "DiffCanvas.h"

#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QPainter>
#include <QPen>
#include <QScrollBar>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {
const QString actionTip = QStringLiteral("Apply just this hunk to the index");
// Also fixes where bar text begins: 10 + 18 + 6 = 34 pixels from the block's left edge.
constexpr int chevronSize = 18;
} // namespace

DiffCanvas::DiffCanvas(QWidget* parent)
    : QAbstractScrollArea(parent), m_metrics(DiffMetrics::make()), m_colours(DiffColours::from(palette())) {
    setObjectName(QStringLiteral("diffCanvas"));
    setFocusPolicy(Qt::StrongFocus);
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    viewport()->setCursor(Qt::IBeamCursor);
    // Holds the single end entry, so m_rowTop.last() is valid before any document is set.
    m_rowTop = {m_metrics.margin};
}

void DiffCanvas::setDocument(std::shared_ptr<const DiffDocument> doc, bool keepScroll) {
    // A document with the same non-zero stream as the current one is a later, longer read of the
    // same diff; stream 0 always counts as a new diff.
    if (doc && m_doc && doc->stream != 0 && doc->stream == m_doc->stream) {
        // More of the same diff: rows are only added, so what is in view stays.
        m_doc = std::move(doc);
        rebuildRows();
        layoutButtons();
        // An apply pressed while the diff was still being read runs on the next pass of the event
        // loop, once a complete read arrives.
        if (m_doc->complete && m_pendingAction)
            QTimer::singleShot(0, this, [this] { runPendingAction(); });
        return;
    }
    // A different diff drops the pending apply, the collapsed hunks, the word diff cache and the
    // selection, since all of them refer to the old rows.
    m_pendingAction.reset();
    const int vertical = verticalScrollBar()->value();
    m_doc = std::move(doc);
    m_collapsed.clear();
    m_wordCache.clear();
    m_anchor = m_caret = TextPoint{};
    m_selecting = false;
    rebuildRows();
    // The range has just been recomputed by rebuildRows, so a kept position beyond the new content
    // is clamped to its end.
    verticalScrollBar()->setValue(keepScroll ? vertical : 0);
    if (!keepScroll)
        horizontalScrollBar()->setValue(0);
    layoutButtons();
}

void DiffCanvas::setMode(DiffViewMode mode) {
    if (mode == m_mode)
        return;
    // Keep the first line in view where it was, as far as the other layout has it.
    const int first = m_rows.rows.isEmpty() ? -1 : rowAt(verticalScrollBar()->value());
    const DiffRow anchor = first >= 0 ? m_rows.rows[first] : DiffRow{};
    const int offset = first >= 0 ? m_rowTop[first] - verticalScrollBar()->value() : 0;
    m_mode = mode;
    m_anchor = m_caret = TextPoint{};
    rebuildRows();
    if (first >= 0) {
        int target = 0;
        // Looks for a row with the anchor's file, hunk and kind that shares its old or new line,
        // or is its bar or header; failing that it uses the first other row of the same file and
        // hunk it meets, and row 0 when there is none.
        for (int r = 0; r < m_rows.rows.size(); ++r) {
            const DiffRow& row = m_rows.rows[r];
            if (row.file != anchor.file || row.hunk != anchor.hunk || row.kind != anchor.kind) {
                if (row.file == anchor.file && row.hunk == anchor.hunk && target == 0)
                    target = r;
                continue;
            }
            if (row.oldLine == anchor.oldLine || (anchor.newLine >= 0 && row.newLine == anchor.newLine) ||
                row.kind == DiffRowKind::hunkBar || row.kind == DiffRowKind::fileHeader) {
                target = r;
                break;
            }
        }
        verticalScrollBar()->setValue(m_rowTop[target] - offset);
    }
    layoutButtons();
}

void DiffCanvas::setAction(Action action, const QString& label) {
    m_action = std::move(action);
    m_actionLabel = label;
    for (BarButtons& b : m_buttons)
        b.action->setText(label);
    layoutButtons();
    viewport()->update();
}

void DiffCanvas::toggleHunk(const QUuid& id) {
    // The toggled bar stays where it is on screen.
    auto barRow = [this, &id]() {
        for (int r = 0; r < m_rows.rows.size(); ++r) {
            const DiffRow& row = m_rows.rows[r];
            if (row.kind == DiffRowKind::hunkBar && m_doc->files[row.file].hunks[row.hunk].id == id)
                return r;
        }
        return -1;
    };
    const int before = barRow();
    const int screenY = before >= 0 ? m_rowTop[before] - verticalScrollBar()->value() : 0;
    // The set's remove reports whether the id was present, so one call both expands a collapsed
    // hunk and detects that it should be collapsed.
    if (!m_collapsed.remove(id))
        m_collapsed.insert(id);
    // Row indices shift when a hunk opens or closes, so a selection would point at the wrong rows.
    m_anchor = m_caret = TextPoint{};
    rebuildRows();
    if (const int after = barRow(); after >= 0 && before >= 0)
        verticalScrollBar()->setValue(m_rowTop[after] - screenY);
    layoutButtons();
}

void DiffCanvas::scrollToRow(int row) {
    if (row >= 0 && row < m_rows.rows.size())
        verticalScrollBar()->setValue(m_rowTop[row]);
}

void DiffCanvas::rebuildRows() {
    m_rows = m_doc ? DiffRows::build(*m_doc, m_mode, m_collapsed) : DiffRowList{};
    // One entry per row plus a final one for the bottom of the last row: margin 8 and rows of
    // height 20 and 16 give tops 8 and 28 and an end of 44.
    m_rowTop.resize(m_rows.rows.size() + 1);
    int y = m_metrics.margin;
    for (int r = 0; r < m_rows.rows.size(); ++r) {
        const DiffRow& row = m_rows.rows[r];
        m_rowTop[r] = y;
        y += m_metrics.height(row.kind);
    }
    m_rowTop[m_rows.rows.size()] = y;
    updateScrollBars();
    viewport()->update();
}

void DiffCanvas::updateScrollBars() {
    // The bottom margin is added only when there are rows, so an empty canvas cannot scroll.
    const int height = m_rowTop.last() + (m_rows.rows.isEmpty() ? 0 : m_metrics.margin);
    QScrollBar* v = verticalScrollBar();
    v->setRange(0, std::max(0, height - viewport()->height()));
    v->setPageStep(viewport()->height());
    v->setSingleStep(m_metrics.lineHeight);

    const int width = blockRight() - blockLeft();
    const int numbers = m_metrics.numberWidth + m_metrics.numberGap;
    int visible = width;
    // Text scrolls only within the text column: unified drops both number columns and the sign
    // column, side by side takes half the width less one pixel and drops one number column.
    if (m_doc && !m_doc->showsRaw())
        visible = m_mode == DiffViewMode::unified ? width - 2 * numbers - m_metrics.signWidth
                                                  : (width - 1) / 2 - numbers;
    const int text =
        m_doc ? int(std::min<qreal>(m_doc->maxColumns * m_metrics.charWidth, 1e9)) + 2 * m_metrics.textPadding
              : 0;
    QScrollBar* h = horizontalScrollBar();
    h->setRange(0, std::max(0, text - visible));
    h->setPageStep(std::max(1, visible));
    h->setSingleStep(int(m_metrics.charWidth * 4));
}

int DiffCanvas::rowAt(int contentY) const {
    if (m_rows.rows.isEmpty())
        return -1;
    const auto end = m_rowTop.cbegin() + m_rows.rows.size();
    // Searching the tops without the end entry finds the last row whose top is at or above
    // contentY: with tops 8 and 28, y 30 gives row 1, and y 0 is clamped to row 0.
    const auto it = std::upper_bound(m_rowTop.cbegin(), end, contentY);
    return std::clamp(int(it - m_rowTop.cbegin()) - 1, 0, int(m_rows.rows.size()) - 1);
}

DiffCanvas::BarButtons& DiffCanvas::barButtons(int slot) {
    // Creates buttons only when more bars are visible at once than ever before; existing slots are
    // reused for whichever bars are on screen.
    while (m_buttons.size() <= slot) {
        BarButtons b;
        b.chevron = new QToolButton(viewport());
        b.chevron->setObjectName(QStringLiteral("hunkChevron"));
        b.chevron->setAutoRaise(true);
        b.chevron->setFocusPolicy(Qt::NoFocus);
        b.chevron->setIconSize(QSize(10, 10));
        b.chevron->setFixedSize(chevronSize, chevronSize);
        b.chevron->setCursor(Qt::ArrowCursor);
        b.action = new QToolButton(viewport());
        b.action->setObjectName(QStringLiteral("hunkAction"));
        b.action->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        b.action->setFont(Fonts::system(10));
        b.action->setIconSize(QSize(12, 12));
        b.action->setToolTip(actionTip);
        b.action->setCursor(Qt::ArrowCursor);
        b.action->setText(m_actionLabel);
        Symbols::apply(b.action, QStringLiteral("plus.circle"));
        QToolButton* chevron = b.chevron;
        QToolButton* action = b.action;
        connect(chevron, &QToolButton::clicked, this, [this, chevron] {
            // A slot serves different hunks as the view scrolls, so the hunk is read from the
            // properties layoutButtons last set, and checked against the current document.
            const int f = chevron->property("file").toInt();
            const int h = chevron->property("hunk").toInt();
            if (m_doc && f < m_doc->files.size() && h < m_doc->files[f].hunks.size())
                toggleHunk(m_doc->files[f].hunks[h].id);
        });
        connect(action, &QToolButton::clicked, this, [this, action] {
            const int f = action->property("file").toInt();
            const int h = action->property("hunk").toInt();
            // Only the latest press is remembered; setDocument runs it once the read is complete.
            if (m_action && m_doc && !m_doc->complete) {
                // The hunk may not be whole yet: apply it once the diff is.
                m_pendingAction = std::pair(f, h);
                return;
            }
            // Nothing happens when the document says the hunk cannot be applied.
            if (m_action && m_doc && m_doc->canApply(f, h))
                m_action(f, h);
        });
        m_buttons.append(b);
    }
    return m_buttons[slot];
}

void DiffCanvas::layoutButtons() {
    int slot = 0;
    if (m_doc && !m_rows.rows.isEmpty()) {
        const int top = verticalScrollBar()->value();
        const int bottom = top + viewport()->height();
        // Only hunk bars whose rows are in view get a slot; slot counts up from 0 in screen order.
        for (int r = rowAt(top); r >= 0 && r < m_rows.rows.size() && m_rowTop[r] < bottom; ++r) {
            const DiffRow& row = m_rows.rows[r];
            if (row.kind != DiffRowKind::hunkBar)
                continue;
            BarButtons& b = barButtons(slot++);
            const int y = m_rowTop[r] - top;
            const int h = m_metrics.hunkBarHeight;
            const bool collapsed = m_collapsed.contains(m_doc->files[row.file].hunks[row.hunk].id);
            Symbols::apply(b.chevron,
                           collapsed ? QStringLiteral("chevron.right") : QStringLiteral("chevron.down"));
            b.chevron->setProperty("file", row.file);
            b.chevron->setProperty("hunk", row.hunk);
            b.chevron->move(blockLeft() + 10, y + (h - chevronSize) / 2);
            b.chevron->show();
            // The action button shows only when an action is set and the document allows this hunk
            // to be applied once fully read.
            const bool withAction = bool(m_action) && m_doc->canApplyOnceRead(row.file, row.hunk);
            b.action->setProperty("file", row.file);
            b.action->setProperty("hunk", row.hunk);
            if (withAction) {
                const QSize size = b.action->sizeHint();
                // The button is kept at least 2 pixels shorter than the bar and centred in it, 10
                // pixels from the block's right edge.
                const int height = std::min(size.height(), h - 2);
                b.action->setGeometry(blockRight() - 10 - size.width(), y + (h - height) / 2, size.width(),
                                      height);
                b.action->show();
            } else {
                b.action->hide();
            }
        }
    }
    // Slots not used by a visible bar are hidden, not deleted.
    for (int s = slot; s < m_buttons.size(); ++s) {
        m_buttons[s].chevron->hide();
        m_buttons[s].action->hide();
    }
}

const WordDiff::Result& DiffCanvas::words(const DiffRow& row, int removed, int added) const {
    // Keyed by file, hunk and the two line indices, so each removed and added pair is diffed once
    // per document; the cache is cleared only when a different diff is set.
    const auto key = std::pair(std::pair(row.file, row.hunk), std::pair(removed, added));
    auto it = m_wordCache.find(key);
    if (it == m_wordCache.end()) {
        // Counts how many word diffs were actually computed.
        ++m_wordDiffs;
        const QList<DiffLine>& lines = m_doc->files[row.file].hunks[row.hunk].lines;
        it = m_wordCache.insert(key, WordDiff::diff(lines[removed].text, lines[added].text));
    }
    return *it;
}

void DiffCanvas::runPendingAction() {
    // Checked again because the document or the action may change before the queued call runs.
    if (!m_pendingAction || !m_doc || !m_doc->complete)
        return;
    const auto [file, hunk] = *m_pendingAction;
    // Cleared before the action runs so the apply happens only once.
    m_pendingAction.reset();
    if (m_action && m_doc->canApply(file, hunk))
        m_action(file, hunk);
}

DiffPaintContext DiffCanvas::paintContext(QPainter& painter) const {
    DiffPaintContext ctx{painter,     *m_doc,       m_rows,
                         m_metrics,   m_colours,    m_mode,
                         blockLeft(), blockRight(), horizontalScrollBar()->value(),
                         {}};
    // Painting helpers reach the word diff cache only through this callback.
    ctx.words = [this](const DiffRow& row, int removed, int added) -> const WordDiff::Result& {
        return words(row, removed, added);
    };
    return ctx;
}

void DiffCanvas::paintEvent(QPaintEvent*) {
    QPainter painter(viewport());
    paintRows(painter);
    // Tab reaches the diff to select and copy its text: the keys' place shows.
    if (hasFocus()) {
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(SystemColors::accent(palette()), 2));
        painter.setBrush(Qt::NoBrush);
        // Inset one pixel so the two-pixel pen stays inside the viewport.
        painter.drawRect(QRectF(viewport()->rect()).adjusted(1, 1, -1, -1));
    }
}

void DiffCanvas::focusInEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusInEvent(event);
    // Repainting adds or removes the focus ring that paintEvent draws.
    viewport()->update();
}

void DiffCanvas::focusOutEvent(QFocusEvent* event) {
    QAbstractScrollArea::focusOutEvent(event);
    viewport()->update();
}

void DiffCanvas::paintRows(QPainter& painter) {
    if (!m_doc || m_rows.rows.isEmpty())
        return;
    const DiffPaintContext ctx = paintContext(painter);
    const int top = verticalScrollBar()->value();
    const int bottom = top + viewport()->height();
    const int left = blockLeft();
    const int width = blockRight() - left;
    for (int r = rowAt(top); r >= 0 && r < m_rows.rows.size() && m_rowTop[r] < bottom; ++r) {
        const DiffRow& row = m_rows.rows[r];
        // Height comes from the difference of consecutive tops, which is why m_rowTop has the
        // extra end entry.
        const QRect rect(left, m_rowTop[r] - top, width, m_rowTop[r + 1] - m_rowTop[r]);
        // Counts the rows painted.
        ++m_rowsPainted;
        switch (row.kind) {
        case DiffRowKind::note:
            DiffViewerPaint::paintNote(ctx, row, rect);
            break;
        case DiffRowKind::raw:
            DiffViewerPaint::paintRaw(ctx, row, rect, selectionOn(r, 0));
            break;
        case DiffRowKind::fileHeader:
            FileBlock::paintHeader(ctx, row, rect);
            break;
        case DiffRowKind::hunkBar: {
            int textRight = rect.right() - 10;
            // The bar's text stops 6 pixels before this hunk's action button when it is shown, and
            // 10 pixels from the edge otherwise.
            for (const BarButtons& b : m_buttons) {
                if (b.action->isVisible() && b.action->property("file").toInt() == row.file &&
                    b.action->property("hunk").toInt() == row.hunk)
                    textRight = b.action->x() - 6;
            }
            HunkBlock::paintBar(ctx, row, rect, left + 10 + chevronSize + 6, textRight, true);
            break;
        }
        case DiffRowKind::line:
            UnifiedHunkLines::paintLine(ctx, row, rect, selectionOn(r, 0));
            break;
        case DiffRowKind::pair:
            SideBySideHunkLines::paintRow(ctx, row, rect, selectionOn(r, 0), selectionOn(r, 1));
            break;
        case DiffRowKind::fileEnd:
            break;
        }
        // Every row that belongs to a file except its end marker gets the file outline; the header
        // opens it and the row before fileEnd closes it.
        if (row.file >= 0 && row.kind != DiffRowKind::fileEnd) {
            const bool last = r + 1 < m_rows.rows.size() && m_rows.rows[r + 1].kind == DiffRowKind::fileEnd;
            FileBlock::paintOutline(ctx, rect, row.kind == DiffRowKind::fileHeader, last);
        }
    }
}

void DiffCanvas::prepareFirstPaint() {
    // Runs once per process, whichever canvas calls it first.
    static bool prepared = false;
    if (prepared)
        return;
    prepared = true;

    // Every kind of row in both modes, drawn where nobody sees it.
    static const QByteArray sample =
        "diff --git a/s.txt b/s.txt\n--- a/s.txt\n+++ b/s.txt\n@@ -1,3 +1,3 @@ f()\n"
        " context\n-old value = compute(1);\n+new value = compute(2);\n"
        "\\ No newline at end of file\n";
    const auto doc = DiffDocument::read(sample);
    const qreal ratio = devicePixelRatioF();
    const int width = std::max(400, viewport()->width());
    // All rows are drawn at the same place in an image four lines tall; only the drawing matters,
    // not the picture.
    QImage image(QSize(width, 4 * m_metrics.lineHeight) * ratio, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(ratio);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    // Keyed by the two line indices only, since the sample has one file and one hunk.
    QHash<std::pair<int, int>, WordDiff::Result> words;
    for (DiffViewMode mode : {DiffViewMode::unified, DiffViewMode::sideBySide}) {
        const DiffRowList rows = DiffRows::build(*doc, mode, {});
        DiffPaintContext ctx{painter, *doc, rows, m_metrics, m_colours, mode, 0, width, 0, {}};
        ctx.words = [&](const DiffRow& row, int removed, int added) -> const WordDiff::Result& {
            const QList<DiffLine>& lines = doc->files[row.file].hunks[row.hunk].lines;
            auto it = words.find({removed, added});
            if (it == words.end())
                it = words.insert({removed, added}, WordDiff::diff(lines[removed].text, lines[added].text));
            return *it;
        };
        for (const DiffRow& row : rows.rows) {
            const QRect rect(0, 0, width, m_metrics.height(row.kind));
            switch (row.kind) {
            case DiffRowKind::fileHeader:
                FileBlock::paintHeader(ctx, row, rect);
                FileBlock::paintOutline(ctx, rect, true, false);
                break;
            case DiffRowKind::hunkBar:
                // 34 is the same text start paintRows uses: 10 + chevronSize + 6.
                HunkBlock::paintBar(ctx, row, rect, 34, width - 10, true);
                break;
            case DiffRowKind::line:
                UnifiedHunkLines::paintLine(ctx, row, rect, {});
                break;
            case DiffRowKind::pair:
                SideBySideHunkLines::paintRow(ctx, row, rect, {}, {});
                break;
            default:
                break;
            }
        }
    }
    // Every printable character of every font the rows use.
    QString printable;
    // Codes 32 to 126, the printable ASCII range.
    for (char16_t c = 32; c < 127; ++c)
        printable.append(QChar(c));
    for (const QFont& font : {m_metrics.mono12, m_metrics.mono12Bold, m_metrics.mono10, m_metrics.mono11,
                              m_metrics.mono13Semibold, m_metrics.system10, m_metrics.system12}) {
        painter.setFont(font);
        painter.setPen(m_colours.primary);
        painter.drawText(QPointF(0, m_metrics.lineHeight), printable);
    }
    for (const AsciiGlyphs* glyphs : {&m_metrics.glyphs12, &m_metrics.glyphs12Bold, &m_metrics.glyphs10})
        glyphs->draw(painter, QPointF(0, m_metrics.lineHeight), printable);
    // The hunk bars' buttons, drawn once by the style.
    {
        QToolButton chevron;
        chevron.setAutoRaise(true);
        chevron.setIconSize(QSize(10, 10));
        chevron.setFixedSize(chevronSize, chevronSize);
        Symbols::apply(&chevron, QStringLiteral("chevron.down"));
        chevron.render(&painter);
        QToolButton action;
        action.setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
        action.setFont(Fonts::system(10));
        action.setIconSize(QSize(12, 12));
        // Falls back to a fixed label when no action has been set.
        action.setText(m_actionLabel.isEmpty() ? QStringLiteral("Stage hunk") : m_actionLabel);
        Symbols::apply(&action, QStringLiteral("plus.circle"));
        action.resize(action.sizeHint());
        action.render(&painter);
    }
    // The symbols of the hunk bars, at the sizes their buttons draw them.
    for (const QString& name :
         {QStringLiteral("chevron.down"), QStringLiteral("chevron.right"), QStringLiteral("plus.circle")}) {
        for (int size : {10, 12})
            Symbols::icon(name).pixmap(QSize(size, size), ratio);
    }
}

void DiffCanvas::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Ranges and page steps depend on the viewport size, and so does which bars are visible.
    updateScrollBars();
    layoutButtons();
}

// Painting already reads the scroll bar values, so no pixels are moved; the buttons are re-placed
// and the view redrawn.
void DiffCanvas::scrollContentsBy(int, int) {
    layoutButtons();
    viewport()->update();
}

void DiffCanvas::changeEvent(QEvent* event) {
    if (event->type() == QEvent::PaletteChange) {
        // Diff colours are derived from the palette, so they are rebuilt when it changes.
        m_colours = DiffColours::from(palette());
        viewport()->update();
    }
    QAbstractScrollArea::changeEvent(event);
}

// MARK: selection

bool DiffCanvas::rowText(int row, int side, QString* source) const {
    if (!m_doc || row < 0 || row >= m_rows.rows.size())
        return false;
    const DiffRow& r = m_rows.rows[row];
    int position = -1;
    switch (r.kind) {
    case DiffRowKind::raw:
        *source = m_doc->rawLines[r.note];
        return true;
    case DiffRowKind::line:
        // In a unified line row the old line field is the index into the hunk's lines, whichever
        // side the line belongs to.
        position = r.oldLine;
        break;
    case DiffRowKind::pair:
        position = side == 0 ? r.oldLine : r.newLine;
        break;
    default:
        return false;
    }
    // -1 marks a pair row with no line on the chosen side.
    if (position < 0)
        return false;
    const DiffLine& line = m_doc->files[r.file].hunks[r.hunk].lines[position];
    *source = line.text;
    // A trailing carriage return is dropped so it is neither measured nor copied.
    if (source->endsWith(u'\r'))
        source->chop(1);
    return true;
}

DiffCanvas::TextPoint DiffCanvas::pointAt(const QPoint& pos, bool pickSide) {
    TextPoint point;
    point.row = rowAt(pos.y() + verticalScrollBar()->value());
    if (point.row < 0)
        return point;
    const DiffRow& row = m_rows.rows[point.row];
    // The side is chosen only on press or double click, so a drag stays on the side where it
    // began.
    if (pickSide)
        m_selectionSide = m_mode == DiffViewMode::sideBySide && row.kind == DiffRowKind::pair &&
                                  pos.x() >= blockLeft() + (blockRight() - blockLeft() - 1) / 2
                              ? 1
                              : 0;
    QString source;
    if (!rowText(point.row, m_selectionSide, &source))
        return point;
    // origin is the screen x where the row's text begins, after the number and sign columns,
    // shifted by horizontal scroll.
    qreal origin = 0;
    if (row.kind == DiffRowKind::raw) {
        origin = blockLeft() - horizontalScrollBar()->value();
    } else {
        const int numbers = m_metrics.numberWidth + m_metrics.numberGap;
        const int hscroll = horizontalScrollBar()->value();
        if (m_mode == DiffViewMode::unified)
            origin = blockLeft() + 2 * numbers + m_metrics.signWidth + m_metrics.textPadding - hscroll;
        else
            origin = (m_selectionSide == 0 ? blockLeft()
                                           : blockLeft() + (blockRight() - blockLeft() - 1) / 2 + 1) +
                     numbers + m_metrics.textPadding - hscroll;
    }
    // The index is found in the display form of the text; selectedText maps it back to the source.
    const QString display = DiffLineText::display(source);
    point.index = DiffLineText::indexAt(display, pos.x() - origin, QFontMetricsF(m_metrics.mono12),
                                        m_metrics.charWidth);
    return point;
}

LineSelection DiffCanvas::selectionOn(int row, int side) const {
    if (m_anchor.row < 0 || m_anchor == m_caret || side != m_selectionSide)
        return {};
    // Orders the two points by row, then index: with anchor (5, 3) and caret (2, 7), row 2 gives
    // from 7 to -1, row 3 gives 0 to -1 and row 5 gives 0 to 3, where -1 means the end of the
    // line.
    const bool forward = std::pair(m_anchor.row, m_anchor.index) <= std::pair(m_caret.row, m_caret.index);
    const TextPoint& start = forward ? m_anchor : m_caret;
    const TextPoint& end = forward ? m_caret : m_anchor;
    if (row < start.row || row > end.row)
        return {};
    return {row == start.row ? start.index : 0, row == end.row ? end.index : -1};
}

QString DiffCanvas::selectedText() const {
    QStringList parts;
    if (m_anchor.row < 0 || m_anchor == m_caret)
        return {};
    const int first = std::min(m_anchor.row, m_caret.row);
    const int last = std::max(m_anchor.row, m_caret.row);
    for (int r = first; r <= last; ++r) {
        QString source;
        if (!rowText(r, m_selectionSide, &source))
            continue;
        const LineSelection s = selectionOn(r, m_selectionSide);
        if (!s.active())
            continue;
        // Selection indices are in display form and are mapped back to source positions before
        // cutting.
        const qsizetype from = DiffLineText::sourceIndex(source, s.from);
        const qsizetype to = s.to < 0 ? source.size() : DiffLineText::sourceIndex(source, s.to);
        // Rows with no text on the chosen side are skipped and the rest are joined with newlines.
        parts.append(source.mid(from, std::max<qsizetype>(0, to - from)));
    }
    return parts.join(u'\n');
}

void DiffCanvas::selectAll() {
    if (m_rows.rows.isEmpty())
        return;
    // In side by side mode the right side is selected.
    m_selectionSide = m_mode == DiffViewMode::sideBySide ? 1 : 0;
    m_anchor = TextPoint{0, 0};
    const int last = int(m_rows.rows.size()) - 1;
    QString source;
    m_caret =
        TextPoint{last, rowText(last, m_selectionSide, &source) ? DiffLineText::display(source).size() : 0};
    if (m_caret == m_anchor)
        m_caret.index = 1; // an empty last row still ends the selection after it
    viewport()->update();
}

void DiffCanvas::copy() const {
    const QString text = selectedText();
    // An empty selection leaves the clipboard as it was.
    if (!text.isEmpty())
        QApplication::clipboard()->setText(text);
}

void DiffCanvas::mousePressEvent(QMouseEvent* event) {
    // Other buttons go to the scroll area's own handling.
    if (event->button() != Qt::LeftButton) {
        QAbstractScrollArea::mousePressEvent(event);
        return;
    }
    m_anchor = m_caret = pointAt(event->position().toPoint(), true);
    m_selecting = true;
    viewport()->update();
}

void DiffCanvas::mouseMoveEvent(QMouseEvent* event) {
    if (!m_selecting)
        return;
    const QPoint pos = event->position().toPoint();
    // Dragging above or below the view scrolls one step for each move event.
    if (pos.y() < 0)
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    else if (pos.y() > viewport()->height())
        verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    m_caret = pointAt(pos, false);
    viewport()->update();
}

void DiffCanvas::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        m_selecting = false;
    // Also puts the text on the primary selection on platforms that have one.
    if (!selectedText().isEmpty() && QApplication::clipboard()->supportsSelection())
        QApplication::clipboard()->setText(selectedText(), QClipboard::Selection);
}

void DiffCanvas::mouseDoubleClickEvent(QMouseEvent* event) {
    // The whole line's text.
    const TextPoint at = pointAt(event->position().toPoint(), true);
    QString source;
    if (!rowText(at.row, m_selectionSide, &source))
        return;
    m_anchor = TextPoint{at.row, 0};
    m_caret = TextPoint{at.row, DiffLineText::display(source).size()};
    // Stops a drag so a following move cannot change this selection.
    m_selecting = false;
    viewport()->update();
}

void DiffCanvas::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (event->matches(QKeySequence::SelectAll)) {
        selectAll();
        return;
    }
    // Other keys, such as arrows and page keys, scroll the view.
    QAbstractScrollArea::keyPressEvent(event);
}

void DiffCanvas::contextMenuEvent(QContextMenuEvent* event) {
    QMenu menu(this);
    QAction* copyAction = menu.addAction(QStringLiteral("Copy"), this, &DiffCanvas::copy);
    copyAction->setShortcut(QKeySequence::Copy);
    // Copy is shown but disabled when nothing is selected.
    copyAction->setEnabled(!selectedText().isEmpty());
    menu.addAction(QStringLiteral("Select All"), this, &DiffCanvas::selectAll)
        ->setShortcut(QKeySequence::SelectAll);
    menu.exec(event->globalPos());
}
