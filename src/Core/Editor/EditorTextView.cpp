#include "EditorTextView.h"

#include <QPlainTextDocumentLayout>
#include <QScrollBar>

#include <algorithm>

#include "CodeFoldingManager.h"
#include "LineBreakBridge.h"
#include "SteadyScrollBar.h"
#include "Style/Contrast.h"
#include "Style/SystemColors.h"
#include "TextMirror.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QMimeData>
#include <QPainter>
#include <QTextBlock>
#include <QTextLayout>

EditorTextView::EditorTextView(QWidget* parent) : QPlainTextEdit(parent) {
    setFrameShape(QFrame::NoFrame);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setUndoRedoEnabled(true);
    setReadOnly(false);
    setTextInteractionFlags(Qt::TextEditorInteraction);
    setCursorWidth(1);
    setVerticalScrollBar(new SteadyScrollBar(Qt::Vertical, this));
}

void EditorTextView::setBackgroundColor(const QColor& color) {
    if (color == m_backgroundColor)
        return;
    m_backgroundColor = color;
    viewport()->update();
}

void EditorTextView::setCaretColor(const QColor& color) {
    if (color == m_caretColor)
        return;
    m_caretColor = color;
    viewport()->update();
}

void EditorTextView::setPlaceholderColor(const QColor& color) {
    if (color == m_placeholderColor)
        return;
    m_placeholderColor = color;
    viewport()->update();
}

void EditorTextView::applyTheme(const EditorTheme& theme) {
    setBackgroundColor(theme.backgroundColor.toQColor());
    setCaretColor(theme.cursorColor.toQColor());
    // Fainter than the text, but readable on the background (4.5:1, with a little to spare).
    setPlaceholderColor(
        Contrast::faded(theme.textColor.toQColor(), 0.6f, theme.backgroundColor.toQColor(), 4.6));
    QPalette colours = palette();
    colours.setColor(QPalette::Base, theme.backgroundColor.toQColor());
    colours.setColor(QPalette::Text, theme.textColor.toQColor());
    setPalette(colours);
}

QColor EditorTextView::selectionColor() {
    QColor blue = SystemColors::color(SystemColor::blue);
    blue.setAlphaF(0.4f);
    return blue;
}

QString EditorTextView::foldPlaceholder() {
    return QStringLiteral(" \u22EF ");
}

QRectF EditorTextView::caretRect() const {
    const QTextCursor cursor = textCursor();
    const QTextBlock block = cursor.block();
    const QTextLayout* layout = block.layout();
    if (!block.isVisible() || !layout || layout->lineCount() == 0)
        return {};
    const int relative = cursor.position() - block.position();
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid())
        return {};
    const QPointF origin = blockBoundingGeometry(block).translated(contentOffset()).topLeft();
    const qreal x = line.cursorToX(relative) + origin.x() + layout->position().x();
    return {x, origin.y() + layout->position().y() + line.y(), qreal(cursorWidth()), line.height()};
}

void EditorTextView::paintEvent(QPaintEvent* event) {
    QPainter painter(viewport());
    const QAbstractTextDocumentLayout::PaintContext context = getPaintContext();
    PaintData data{painter, event->rect(), contentOffset(), context.cursorPosition};
    paintBackground(data);
    painter.setPen(m_caretColor);
    const int viewportHeight = viewport()->height();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (!block.isVisible())
            continue; // a folded line takes no room
        const QRectF blockRect = blockBoundingRect(block).translated(data.offset);
        if (blockRect.bottom() >= data.exposed.top() && blockRect.top() <= data.exposed.bottom()) {
            paintMatchHighlights(data, block);
            paintBlock(data, block, blockRect);
            paintFoldPlaceholder(data, block);
            paintCaret(data, block);
            paintExtraCarets(data, block);
        }
        data.offset.ry() += blockRect.height();
        if (data.offset.y() > viewportHeight)
            break;
    }
}

void EditorTextView::paintBackground(PaintData& data) {
    data.painter.fillRect(data.exposed, m_backgroundColor);
}

void EditorTextView::setMatchHighlights(std::shared_ptr<const MatchHighlights> highlights) {
    m_matchHighlights = std::move(highlights);
    viewport()->update();
}

void EditorTextView::paintMatchHighlights(PaintData& data, const QTextBlock& block) {
    if (!m_matchHighlights || m_matchHighlights->ranges.empty())
        return;
    const MatchHighlights& highlights = *m_matchHighlights;
    const QTextLayout* layout = block.layout();
    const QPointF origin = data.offset + layout->position();
    const int blockStart = block.position();
    // Row by row, so a long wrapped line costs only its rows on screen.
    for (int l = 0; l < layout->lineCount(); ++l) {
        const QTextLine line = layout->lineAt(l);
        const QRectF row(origin.x(), origin.y() + line.y(), line.width(), line.height());
        if (row.bottom() < data.exposed.top() || row.top() > data.exposed.bottom())
            continue;
        const int rowStart = line.textStart();
        const int rowEnd = rowStart + line.textLength();
        const bool lastRow = l == layout->lineCount() - 1;
        // The last row also owns the position of the line break (a match of "$" stands there).
        const auto [first, last] =
            highlights.touching(blockStart + rowStart, blockStart + rowEnd + (lastRow ? 1 : 0));
        for (size_t i = first; i < last; ++i) {
            ++highlights.visited;
            const MatchRange& range = highlights.ranges.at(i);
            const int from = std::clamp(range.start - blockStart, rowStart, rowEnd);
            const int to = std::clamp(range.end - blockStart, rowStart, rowEnd);
            if (from == to && range.start != range.end && range.start - blockStart < rowStart)
                continue; // ends where this row starts
            const qreal x1 = line.cursorToX(from);
            const qreal x2 = line.cursorToX(to);
            // A zero-length match, or the line break alone, shows as a thin bar.
            const qreal width = std::max(std::abs(x2 - x1), qreal(2));
            data.painter.fillRect(QRectF(origin.x() + std::min(x1, x2), row.top(), width, row.height()),
                                  highlights.colour);
        }
    }
}

void EditorTextView::paintBlock(PaintData& data, const QTextBlock& block, const QRectF&) {
    QList<QTextLayout::FormatRange> selections;
    const QTextCursor cursor = textCursor();
    if (cursor.hasSelection()) {
        const int start = cursor.selectionStart() - block.position();
        const int end = cursor.selectionEnd() - block.position();
        if (start < block.length() && end > 0) {
            QTextLayout::FormatRange range;
            range.start = std::max(start, 0);
            range.length = std::min(end, block.length()) - range.start;
            range.format.setBackground(selectionColor());
            selections.append(range);
        }
    }
    if (!m_paintedRanges.isEmpty()) {
        const int blockStart = block.position();
        const int blockEnd = blockStart + block.length();
        auto it = std::lower_bound(m_paintedRanges.cbegin(), m_paintedRanges.cend(), blockStart,
                                   [](const PaintedRange& r, int at) { return r.position + r.length <= at; });
        for (; it != m_paintedRanges.cend() && it->position < blockEnd; ++it) {
            if (it->length <= 0)
                continue;
            QTextLayout::FormatRange range;
            range.start = std::max(it->position, blockStart) - blockStart;
            range.length = std::min(it->position + it->length, blockEnd) - blockStart - range.start;
            range.format.setBackground(it->color.isValid() ? it->color : m_paintedRangeColor);
            selections.prepend(range); // the real selection is drawn over it
        }
    }
    keepLayoutIfLong(block);
    block.layout()->draw(&data.painter, data.offset, selections, data.exposed);
}

void EditorTextView::keepLayoutIfLong(const QTextBlock& block) {
    // A laid-out line drops its shaped glyphs after drawing unless asked to keep them; every
    // caret blink, paint and caret move would then shape a long line from its start again.
    // Asked as a line is painted or edited: opening a text walks none of its other lines.
    if (block.length() > keptLayoutLength && !block.layout()->cacheEnabled())
        block.layout()->setCacheEnabled(true);
}

void EditorTextView::paintFoldPlaceholder(PaintData& data, const QTextBlock& block) {
    if (!m_folding || !m_folding->foldedRegionStartLines().contains(block.blockNumber() + 1))
        return;
    const QTextLayout* layout = block.layout();
    if (layout->lineCount() == 0)
        return;
    const QTextLine last = layout->lineAt(layout->lineCount() - 1);
    const QPointF origin = data.offset + layout->position();
    const QPointF baseline(origin.x() + last.x() + last.naturalTextWidth(),
                           origin.y() + last.y() + last.ascent());
    data.painter.save();
    data.painter.setFont(document()->defaultFont());
    data.painter.setPen(m_placeholderColor);
    data.painter.drawText(baseline, foldPlaceholder());
    data.painter.restore();
}

void EditorTextView::setExtraCarets(const QList<int>& positions, const QColor& color, qreal width) {
    QList<int> sorted = positions;
    std::sort(sorted.begin(), sorted.end());
    if (sorted == m_extraCarets && color == m_extraCaretColor && width == m_extraCaretWidth)
        return;
    m_extraCarets = std::move(sorted);
    m_extraCaretColor = color;
    m_extraCaretWidth = width;
    viewport()->update();
}

void EditorTextView::setPaintedRanges(const QList<PaintedRange>& ranges, const QColor& color) {
    // Sorted ranges (the usual case) are taken as they are, without a copy.
    QList<PaintedRange> sorted = ranges;
    const auto byPosition = [](const PaintedRange& a, const PaintedRange& b) {
        return a.position < b.position;
    };
    if (!std::is_sorted(sorted.cbegin(), sorted.cend(), byPosition))
        std::sort(sorted.begin(), sorted.end(), byPosition);
    if (sorted == m_paintedRanges && color == m_paintedRangeColor)
        return;
    m_paintedRanges = std::move(sorted);
    m_paintedRangeColor = color;
    viewport()->update();
}

void EditorTextView::paintExtraCarets(PaintData& data, const QTextBlock& block) {
    if (m_extraCarets.isEmpty())
        return;
    const QTextLayout* layout = block.layout();
    const QPointF origin = data.offset + layout->position();
    // Only the carets of this block are looked at, so a paint costs the visible lines.
    auto it = std::lower_bound(m_extraCarets.cbegin(), m_extraCarets.cend(), block.position());
    const int blockEnd = block.position() + block.length();
    for (; it != m_extraCarets.cend() && *it < blockEnd; ++it) {
        const int relative = *it - block.position();
        const QTextLine line = layout->lineForTextPosition(relative);
        if (!line.isValid())
            continue;
        const qreal x = origin.x() + line.cursorToX(relative);
        data.painter.fillRect(QRectF(x, origin.y() + line.y(), m_extraCaretWidth, line.height()),
                              m_extraCaretColor);
    }
}

void EditorTextView::paintCaret(PaintData& data, const QTextBlock& block) {
    if (isReadOnly())
        return;
    const QTextLayout* layout = block.layout();
    int relative;
    if (data.caretPosition < -1) {
        // Composing input: the caret stands inside the pre-edit text of its block.
        if (layout->preeditAreaText().isEmpty())
            return;
        relative = layout->preeditAreaPosition() - (data.caretPosition + 2);
    } else {
        if (data.caretPosition < 0 || !block.contains(data.caretPosition))
            return;
        relative = data.caretPosition - block.position();
    }
    const QTextLine line = layout->lineForTextPosition(relative);
    if (!line.isValid())
        return;
    const QPointF origin = data.offset + layout->position();
    const qreal x = origin.x() + line.cursorToX(relative);
    data.painter.fillRect(QRectF(x, origin.y() + line.y(), cursorWidth(), line.height()), m_caretColor);
}

bool EditorTextView::typesNoText(const QKeyEvent* event) {
    // Alt (AltGr is no Alt to the toolkit here), Super and Meta make a command key, never a
    // character: Alt+F belongs to the menu bar, and an unbound one must not type "f".
    return !event->text().isEmpty() && (event->modifiers() & (Qt::AltModifier | Qt::MetaModifier));
}

namespace {

constexpr char widthProperty[] = "kelvoLayoutWidth";

// Holds every editor text layout for a moment, so that no editor view becomes the view the
// layout takes its width from: a plain-text view lays the whole text out again whenever it
// is given the document of a layout it owns, and a tab switch would cost the whole text.
// Never shown, never deleted: layouts may point at it for as long as they live.
QPlainTextEdit& layoutHolder() {
    static QPlainTextEdit* holder = [] {
        auto* edit = new QPlainTextEdit;
        edit->setAttribute(Qt::WA_DontShowOnScreen);
        return edit;
    }();
    return *holder;
}

QPlainTextDocumentLayout* plainLayout(QTextDocument* document) {
    return document ? qobject_cast<QPlainTextDocumentLayout*>(document->documentLayout()) : nullptr;
}

} // namespace

void EditorTextView::prepareLayout(QTextDocument* document, int width) {
    QPlainTextDocumentLayout* layout = plainLayout(document);
    if (!layout)
        return;
    const QVariant known = layout->property(widthProperty);
    if (known.isValid() && known.toInt() == width)
        return;
    // The holder's width becomes the layout's, which lays every line out again: as it must
    // for another width, and for nothing when the text is empty.
    QPlainTextEdit& holder = layoutHolder();
    holder.viewport()->resize(width, 64);
    holder.setDocument(document);
    holder.setDocument(nullptr);
    layout->setProperty(widthProperty, width);
}

void EditorTextView::showText(QTextDocument* document) {
    // At the layout's width (or narrower), the view leaves the layout alone; wider, it would
    // take the layout over. So the layout gets the width the view will have with this text:
    // a long text brings the scroll bar a short one took away, which comes first here.
    QScrollBar* bar = verticalScrollBar();
    bool barBrought = false;
    int width = viewport()->width();
    if (document && verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded) {
        noteViewportWidth();
        const double rowHeight = QFontMetricsF(document->defaultFont()).lineSpacing();
        const bool needed = double(document->blockCount()) * rowHeight > viewport()->height();
        if (needed && !bar->isVisibleTo(this)) {
            barBrought = true;
            setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
            width = viewport()->width();
        } else if (!needed && bar->isVisibleTo(this) && m_viewportWidths.withoutBar > 0) {
            width = m_viewportWidths.withoutBar;
        }
    }
    prepareLayout(document, width);
    setDocument(document);
    if (barBrought)
        setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
}

void EditorTextView::noteViewportWidth() {
    if (m_viewportWidths.viewWidth != this->width())
        m_viewportWidths = {this->width(), 0, 0};
    (verticalScrollBar()->isVisibleTo(this) ? m_viewportWidths.withBar : m_viewportWidths.withoutBar) =
        viewport()->width();
}

void EditorTextView::resizeEvent(QResizeEvent* event) {
    noteViewportWidth();
    // Before the view looks at it: a layout narrower than the view would be taken over.
    prepareLayout(document(), viewport()->width());
    QPlainTextEdit::resizeEvent(event);
}

void EditorTextView::undo() {
    if (onUndoPast)
        onUndoPast();
    else
        QPlainTextEdit::undo();
}

void EditorTextView::redo() {
    if (onRedoPast)
        onRedoPast();
    else
        QPlainTextEdit::redo();
}

void EditorTextView::keyPressEvent(QKeyEvent* event) {
    // The view's own undo would stop at the text document's history.
    if (event == QKeySequence::Undo || event == QKeySequence::Redo) {
        if (!isReadOnly()) {
            if (event == QKeySequence::Undo)
                undo();
            else
                redo();
        }
        event->accept();
        return;
    }
    if (typesNoText(event)) {
        event->ignore();
        return;
    }
    // Return (with or without Shift) starts a new line with the break of the line it is on,
    // so a CR LF file stays CR LF: left to itself the view would insert U+2028 for Shift.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)) && !isReadOnly()) {
        QTextCursor cursor = textCursor();
        LineBreakBridge::insertTyped(cursor, u"\n");
        setTextCursor(cursor);
        ensureCursorVisible();
        event->accept();
        return;
    }
    if (!isReadOnly())
        stepOverPieceBreak(event);
    QPlainTextEdit::keyPressEvent(event);
}

void EditorTextView::stepOverPieceBreak(const QKeyEvent* event) {
    // The pieces of a long line are one line to the user: the separator between two pieces
    // is no character, so a key that would delete or step over it acts on the character
    // beyond it instead.
    QTextCursor cursor = textCursor();
    const bool backward = event->matches(QKeySequence::MoveToPreviousChar) ||
                          event->matches(QKeySequence::SelectPreviousChar) ||
                          (event->key() == Qt::Key_Backspace && !cursor.hasSelection() &&
                           !(event->modifiers() & Qt::ControlModifier));
    const bool forward = event->matches(QKeySequence::MoveToNextChar) ||
                         event->matches(QKeySequence::SelectNextChar) ||
                         (event->matches(QKeySequence::Delete) && !cursor.hasSelection());
    if (!backward && !forward)
        return;
    const bool keep =
        event->matches(QKeySequence::SelectPreviousChar) || event->matches(QKeySequence::SelectNextChar);
    const QTextCursor::MoveMode mode = keep ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (!keep && cursor.hasSelection())
        return; // an arrow key collapses the selection first
    bool moved = false;
    while (true) {
        const QTextBlock block = cursor.block();
        const int inBlock = cursor.positionInBlock();
        if (backward && inBlock == 0 && LineBreakBridge::continuesLine(block)) {
            cursor.setPosition(cursor.position() - 1, mode);
        } else if (forward && inBlock == block.length() - 1 && LineBreakBridge::continuesLine(block.next())) {
            cursor.setPosition(cursor.position() + 1, mode);
        } else {
            break;
        }
        moved = true;
    }
    if (moved)
        setTextCursor(cursor);
}

void EditorTextView::insertFromMimeData(const QMimeData* source) {
    if (source && source->hasText() && isReadOnly() && onEditWanted)
        onEditWanted();
    if (!source || !source->hasText() || isReadOnly())
        return;
    QTextCursor cursor = textCursor();
    const TextMirror* mirror = TextMirror::of(document());
    // Pasted lines take the breaks of the line they land in.
    LineBreakBridge::insertTyped(cursor, source->text(), mirror && mirror->splitsLongLines());
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* EditorTextView::createMimeDataFromSelection() const {
    const QTextCursor cursor = textCursor();
    auto* data = new QMimeData;
    data->setText(LineBreakBridge::text(*document(), cursor.selectionStart(), cursor.selectionEnd()));
    return data;
}
