#include "EditorContainerView.h"

#include "LineBreakBridge.h"

#include "CodeFoldingManager.h"
#include "EditorBuffer.h"
#include "EditorGeometry.h"
#include "EditorMinimapView.h"
#include "EditorTextView.h"
#include "Services/NotificationHub.h"
#include "SimpleLineNumberView.h"
#include "Style/Fonts.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <climits>

EditorContainerView::EditorContainerView(QWidget* parent)
    : QWidget(parent), m_textView(new EditorTextView(this)), m_lineNumberView(new SimpleLineNumberView(this)),
      m_minimapView(new EditorMinimapView(this)), m_colouring(m_textView, m_minimapView),
      m_folding(new CodeFoldingManager(nullptr, this)) {
    // The gutter, the text and the minimap, left to right; the container lays them out.
    m_lineNumberView->lower();
    m_textView->setFont(Fonts::monospaced(14));
    m_textView->setCodeFoldingManager(m_folding);
    m_lineNumberView->textView = m_textView;
    m_lineNumberView->codeFoldingManager = m_folding;
    m_minimapView->textView = m_textView;
    m_minimapView->setVisible(m_showMinimap);

    const QPointer<EditorContainerView> self(this);
    m_lineNumberView->onFoldToggle = [self](int line) {
        if (self)
            self->toggleFold(line);
    };
    m_minimapView->onLineSelected = [self](int line) {
        if (self)
            self->scrollToLine(line); // a line of the user's text
    };
    // A long text's minimap bars are drawn by the pass, on its worker.
    m_minimapView->onBarsWanted = [self] {
        if (self)
            self->m_colouring.barsWanted();
    };
    m_colouring.onFoldRegions = [this](const FoldableRegions& regions) { takeFoldRegions(regions); };
    m_colouring.onGutterChanged = [this] { m_lineNumberView->update(); };

    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, &EditorContainerView::selectionMoved);
    connect(m_textView, &QPlainTextEdit::selectionChanged, this, &EditorContainerView::selectionMoved);
    connect(m_textView->verticalScrollBar(), &QScrollBar::valueChanged, this, &EditorContainerView::scrolled);
    // The gutter repaints the rows the text view repaints, and everything when it scrolls.
    connect(m_textView, &QPlainTextEdit::updateRequest, this, [this](const QRect& rect, int dy) {
        if (dy != 0 || rect.height() >= m_textView->viewport()->height()) {
            // Every scroll of the view comes here, however it was made: the keys that move the
            // caret out of view (Ctrl+End, Page Down) move the scroll bar with its signals
            // blocked, so its value alone does not tell.
            if (dy != 0 && !m_switching && !m_replacing)
                scrolled();
            else
                m_lineNumberView->update();
            return;
        }
        const int top =
            m_lineNumberView->mapFromGlobal(m_textView->viewport()->mapToGlobal(rect.topLeft())).y();
        m_lineNumberView->update(QRect(0, top, m_lineNumberView->width(), rect.height()));
    });
    connect(m_folding, &CodeFoldingManager::foldsRestored, this, [this] {
        m_foldsRestored = true;
        queueCaretCheck();
    });
    connect(m_folding, &CodeFoldingManager::foldStateChanged, this, [this] {
        m_lineNumberView->update();
        m_textView->viewport()->update();
        scrolled();
    });
    // A key, a composed character or a drop while a long text loads finishes the load first.
    m_textView->installEventFilter(this);
    m_textView->viewport()->installEventFilter(this);
    m_textView->onEditWanted = [self] {
        if (self)
            self->finishLoadingForEdit();
    };
    // A replacement that lasts shows that it is working; a quick one shows nothing.
    m_workingDelay.setSingleShot(true);
    m_workingDelay.setInterval(300);
    connect(&m_workingDelay, &QTimer::timeout, this, [this] { showWorking(isReplacingText()); });
    m_textView->onUndoPast = [self] {
        if (self)
            self->undo();
    };
    m_textView->onRedoPast = [self] {
        if (self)
            self->redo();
    };
    NotificationHub::shared().observe(NotificationName::focusEditor, this,
                                      [this](const Notification&) { focusEditorRequested(); });
    applyThemeColours();
}

EditorContainerView::~EditorContainerView() {
    leaveBuffer();
    m_switching = true;
    m_textView->setDocument(nullptr);
    // A text layout remembers the first view that showed it; buffers outlive this view.
    for (const QPointer<EditorBuffer>& buffer : std::as_const(m_shownBuffers)) {
        if (buffer)
            buffer->renewLayout();
    }
}

void EditorContainerView::showDocument(const DocumentPtr& document, Language language) {
    EditorBuffer* next = EditorBuffer::of(document);
    if (next == m_buffer && document == m_document)
        return;
    leaveBuffer();
    // The document shown until now (and with it its text) lives on until the view let go of it.
    const DocumentPtr previous = m_document;
    m_language = language;
    m_minimapView->language = language;
    m_document = document;
    m_buffer = next;
    m_switching = true;
    if (!m_buffer) {
        m_textView->setDocument(nullptr);
        m_folding->setDocument(nullptr);
        m_switching = false;
        return;
    }
    if (!m_shownBuffers.contains(m_buffer))
        m_shownBuffers.append(m_buffer);
    QTextDocument* text = m_buffer->textDocument();
    // A new font lays out every line again: a tab switch sets it only when it differs.
    if (text->defaultFont() != m_textView->font())
        text->setDefaultFont(m_textView->font());
    // A document shown for the first time takes its text after the view has its width:
    // the view, given a document, makes a layout for every line to set that width (about a
    // kilobyte a line), while a load it watches only marks the lines as not laid out yet.
    // The gutter takes the width of this text's line numbers first: a view narrowed after
    // it is shown lays every line out again.
    // (The text shown until now is let go of first, or it would be laid out at the new width.)
    if (m_buffer->isLoaded() && gutterWidthOf(text) != m_gutterWidth) {
        m_textView->setDocument(nullptr);
        relayout(gutterWidthOf(text));
    }
    m_textView->showText(text);
    if (!m_buffer->isLoaded()) {
        // The gutter takes the width of the coming line numbers first, for the same reason.
        // (Counted once: the buffer takes the count with the text.)
        const LineBreakBridge::BreakCount breaks = LineBreakBridge::countBreaks(document->content());
        const int lines = int(std::min<qsizetype>(breaks.breaks + 1, INT_MAX));
        if (gutterWidthFor(lines) != m_gutterWidth)
            relayout(gutterWidthFor(lines));
        // So does the scroll bar a long text brings: shown only once the text is in, it would
        // narrow the view after the load.
        QScrollBar* bar = m_textView->verticalScrollBar();
        const bool barComing = !bar->isVisibleTo(m_textView) &&
                               m_textView->verticalScrollBarPolicy() == Qt::ScrollBarAsNeeded &&
                               double(lines) * QFontMetricsF(text->defaultFont()).lineSpacing() >
                                   m_textView->viewport()->height();
        if (barComing)
            m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
        m_replacing = true;
        m_buffer->takeText(document->content(), breaks);
        m_replacing = false;
        if (barComing)
            m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    }
    // A text still loading is shown, scrolled and coloured on screen, but not edited; so
    // is one whose replacement is on its way.
    m_textView->setReadOnly(m_buffer->isLoading() || m_buffer->isReplacingAside());
    showWorking(false);
    if (m_buffer->isReplacingAside())
        m_workingDelay.start();
    m_folding->setDocument(text);
    QTextCursor cursor(text);
    const int last = text->characterCount() - 1;
    cursor.setPosition(std::clamp(m_buffer->anchorPosition, 0, last));
    cursor.setPosition(std::clamp(m_buffer->cursorPosition, 0, last), QTextCursor::KeepAnchor);
    m_textView->setTextCursor(cursor);
    m_textView->verticalScrollBar()->setValue(m_buffer->firstVisibleRow);
    m_switching = false;

    m_bufferConnections = {
        connect(&m_buffer->mirror(), &TextMirror::edited, this, &EditorContainerView::textEdited),
        connect(m_buffer, &EditorBuffer::partLoaded, this, &EditorContainerView::scrolled),
        connect(m_buffer, &EditorBuffer::loaded, this, &EditorContainerView::bufferLoaded),
        connect(m_buffer, &EditorBuffer::textDocumentSwapping, this, &EditorContainerView::keepViewState),
        connect(m_buffer, &EditorBuffer::textDocumentSwapped, this,
                &EditorContainerView::textDocumentSwapped),
    };
    m_lineCount = text->blockCount();
    m_colouring.show(m_buffer, m_language);
    // The regions found for the text when it was last shown serve while it is unchanged;
    // finding them again walks the whole text.
    if (m_buffer->foldRegions && m_buffer->foldRegionsLanguage == m_language)
        takeFoldRegions(*m_buffer->foldRegions);
    else
        detectFoldRegions();
    m_colouring.startPassForWaitingEdits();
    m_minimapView->textReplaced();
    if (gutterWidth() != m_gutterWidth)
        relayout();
    scrolled();
    selectionMoved();
}

void EditorContainerView::leaveBuffer() {
    m_colouring.leave();
    for (const auto& connection : std::as_const(m_bufferConnections))
        disconnect(connection);
    m_bufferConnections.clear();
    m_caretAfterReplacement.reset();
    m_workingDelay.stop();
    if (!m_buffer)
        return;
    m_folding->clearFoldState();
    keepViewState();
}

void EditorContainerView::keepViewState() {
    if (!m_buffer || m_textView->document() != m_buffer->textDocument())
        return;
    const QTextCursor cursor = m_textView->textCursor();
    m_buffer->cursorPosition = cursor.position();
    m_buffer->anchorPosition = cursor.anchor();
    m_buffer->firstVisibleRow = m_textView->verticalScrollBar()->value();
}

void EditorContainerView::setCurrentLanguage(Language language) {
    m_language = language;
    m_minimapView->language = language;
    m_colouring.setLanguage(language);
    detectFoldRegions();
    m_lineNumberView->update();
    m_minimapView->update();
}

void EditorContainerView::setShowLineNumbers(bool show) {
    if (show == m_showLineNumbers)
        return;
    m_showLineNumbers = show;
    relayout();
}

void EditorContainerView::setShowMinimap(bool show) {
    if (show == m_showMinimap)
        return;
    m_showMinimap = show;
    m_colouring.setShowMinimap(show);
    relayout();
}

void EditorContainerView::setLessonRegion(std::optional<GutterGeometry::LineRange> region) {
    m_lessonRegion = region;
    m_lineNumberView->setLessonRegion(region);
}

void EditorContainerView::setText(const QString& text) {
    if (!m_buffer)
        return;
    m_folding->clearFoldState();
    // A new text starts with the caret at its top; a replaced one (a file that changed on
    // disk, a format) keeps the caret on its line and column and the view where it was, as
    // near as the new text allows.
    const bool loaded = m_buffer->isLoaded();
    const QTextCursor before = m_textView->textCursor();
    const int caretBlock = loaded ? before.blockNumber() : 0;
    const int caretColumn = loaded ? before.positionInBlock() : 0;
    const int scroll = loaded ? m_textView->verticalScrollBar()->value() : 0;
    if (loaded && !m_buffer->isLoading() && text.size() > EditorBuffer::replacedAsideLength) {
        // Put in here, a long text would hold the window for its every line, and so would
        // its undo: it is made beside the window and swapped in (undo swaps it out).
        m_caretAfterReplacement = KeptCaret{caretBlock, caretColumn, scroll};
        m_buffer->replaceTextAside(text, m_textView->font(), m_textView->viewport()->width());
        m_textView->setReadOnly(true);
        m_workingDelay.start();
        return;
    }
    m_caretAfterReplacement.reset();
    m_replacing = true;
    m_buffer->takeText(text);
    m_replacing = false;
    m_buffer->foldRegions.reset();
    QTextDocument* replaced = m_buffer->textDocument();
    const QTextBlock block =
        replaced->findBlockByNumber(std::clamp(caretBlock, 0, replaced->blockCount() - 1));
    QTextCursor cursor(replaced);
    cursor.setPosition(block.position() + std::clamp(caretColumn, 0, std::max(block.length() - 1, 0)));
    m_textView->setTextCursor(cursor);
    if (loaded)
        m_textView->verticalScrollBar()->setValue(scroll);
    m_lineNumberView->update();
    m_lineCount = m_buffer->textDocument()->blockCount();
    m_minimapView->textReplaced();
    m_colouring.colourWholeText();
    detectFoldRegions();
    relayout();
}

QString EditorContainerView::getText() const {
    return m_buffer ? m_buffer->text() : QString();
}

void EditorContainerView::setTheme(const EditorTheme& theme) {
    if (theme != m_colouring.highlighter().theme()) {
        m_colouring.highlighter().setTheme(theme);
        applyThemeColours();
    }
    m_colouring.ensureColoured();
}

void EditorContainerView::applyThemeColours() {
    const EditorTheme& theme = m_colouring.highlighter().theme();
    m_textView->applyTheme(theme);
    m_lineNumberView->backgroundColor = theme.gutterColor.toQColor();
    m_lineNumberView->textColor = theme.lineNumberColor.toQColor();
    m_lineNumberView->update();
    m_minimapView->setTheme(theme);
}

void EditorContainerView::toggleFold(int line) {
    m_folding->toggleFold(line);
    moveCaretOutOfFolds();
    m_lineNumberView->update();
}

void EditorContainerView::foldAll() {
    m_folding->foldAll();
    moveCaretOutOfFolds();
}

void EditorContainerView::unfoldAll() {
    m_folding->unfoldAll();
}

void EditorContainerView::scrollToLine(int line) {
    const TextMirror* mirror = TextMirror::of(m_textView->document());
    scrollToBlock(mirror ? mirror->firstBlockOfLine(std::max(line, 1) - 1) : std::max(line, 1) - 1);
}

void EditorContainerView::scrollToBlock(int blockNumber) {
    const QTextBlock block = m_textView->document()->findBlockByNumber(std::max(blockNumber, 0));
    if (!block.isValid())
        return;
    const double rowHeight = QFontMetricsF(m_textView->document()->defaultFont()).lineSpacing();
    const int row = EditorGeometry::scrollRowForLine(block.firstLineNumber(),
                                                     m_textView->viewport()->height(), rowHeight);
    m_textView->verticalScrollBar()->setValue(row);
}

void EditorContainerView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
    scrolled(); // more or fewer lines in view
}

int EditorContainerView::gutterWidth() const {
    return gutterWidthOf(m_textView->document());
}

int EditorContainerView::gutterWidthOf(const QTextDocument* text) {
    const TextMirror* mirror = TextMirror::of(text);
    int lines = mirror ? mirror->lineCount() : (text ? text->blockCount() : 1);
    // The empty line after a final line break has no number.
    if (text && !(mirror && mirror->isLoading()) && text->lastBlock().length() == 1)
        lines = std::max(lines - 1, 1);
    return gutterWidthFor(lines);
}

int EditorContainerView::gutterWidthFor(int lines) {
    static const double digitWidth =
        QFontMetricsF(Fonts::monospaced(int(GutterGeometry::numberFontSize))).horizontalAdvance(u'0');
    return EditorGeometry::gutterWidthFor(lines, digitWidth);
}

void EditorContainerView::relayout(int gutter) {
    m_gutterWidth = gutter >= 0 ? gutter : gutterWidth();
    const EditorGeometry::Frames frames =
        EditorGeometry::frames(size(), m_showLineNumbers, m_showMinimap, m_gutterWidth);
    m_lineNumberView->setVisible(m_showLineNumbers);
    m_lineNumberView->setGeometry(frames.gutter);
    m_textView->setGeometry(frames.text);
    m_minimapView->setVisible(m_showMinimap);
    if (m_showMinimap) {
        m_minimapView->setGeometry(frames.minimap);
        m_minimapView->update();
    }
}

void EditorContainerView::textEdited(int position, int charsRemoved, int charsAdded) {
    if (m_replacing || !m_buffer)
        return;
    if (m_delegate)
        m_delegate->textDidChange(m_buffer->document(), *m_buffer, charsRemoved == 0 || charsAdded == 0);
    QTextDocument* text = m_buffer->textDocument();
    const int last = text->characterCount() - 1;
    const int firstBlock = text->findBlock(std::clamp(position, 0, last)).blockNumber();
    const int lastBlock = text->findBlock(std::clamp(position + charsAdded, 0, last)).blockNumber();
    // Colouring the touched lines now, while the document still reports this change, lets
    // the layout lay them out once with their colours.
    m_colouring.colourTouchedLines(firstBlock, lastBlock);
    keepLongLineLayouts(firstBlock, lastBlock);
    m_buffer->noteEdit(position, charsRemoved, charsAdded);
    // Undo and redo place the caret only after the change is reported.
    if (!m_folding->foldedRegionStartLines().isEmpty())
        queueCaretCheck();
    const int lineCount = text->blockCount();
    const bool linesMoved = lineCount != m_lineCount;
    m_minimapView->linesChanged(firstBlock, lastBlock);
    if (linesMoved) {
        m_lineCount = lineCount;
        m_lineNumberView->update(); // numbers below the edit moved; the edited row repaints anyway
        if (gutterWidth() != m_gutterWidth)
            relayout(); // the numbers got a digit more or less
    }
    m_colouring.edited();
}

void EditorContainerView::bufferLoaded() {
    if (!m_buffer)
        return;
    m_textView->setReadOnly(false);
    m_lineCount = m_buffer->textDocument()->blockCount();
    m_minimapView->textReplaced();
    if (m_colouring.textLoaded())
        detectFoldRegions();
    if (gutterWidth() != m_gutterWidth)
        relayout();
    scrolled();
}

bool EditorContainerView::eventFilter(QObject* watched, QEvent* event) {
    if (m_buffer && m_buffer->isLoading()) {
        switch (event->type()) {
        case QEvent::KeyPress: {
            const auto* key = static_cast<const QKeyEvent*>(event);
            const bool modifierOnly = key->key() == Qt::Key_Shift || key->key() == Qt::Key_Control ||
                                      key->key() == Qt::Key_Alt || key->key() == Qt::Key_Meta ||
                                      key->key() == Qt::Key_AltGr || key->key() == Qt::Key_Super_L ||
                                      key->key() == Qt::Key_Super_R || key->key() == Qt::Key_CapsLock;
            if (watched == m_textView && !modifierOnly && !EditorTextView::typesNoText(key))
                finishLoadingForEdit();
            break;
        }
        case QEvent::InputMethod:
        case QEvent::Drop:
            finishLoadingForEdit();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void EditorContainerView::finishLoadingForEdit() {
    // Finishing emits loaded(), which makes the view editable before the edit is handled.
    if (m_buffer && m_buffer->isLoading())
        m_buffer->finishLoading();
}

void EditorContainerView::keepLongLineLayouts(int firstBlock, int lastBlock) {
    if (!m_buffer)
        return;
    // The edited lines: the lines on screen are kept as they are painted.
    QTextDocument* text = m_buffer->textDocument();
    QTextBlock block = text->findBlockByNumber(std::max(firstBlock, 0));
    for (int number = std::max(firstBlock, 0); block.isValid() && number <= lastBlock;
         block = block.next(), ++number)
        EditorTextView::keepLayoutIfLong(block);
}

void EditorContainerView::detectFoldRegions() {
    // A text still loading gets its regions once it is all in.
    if (!m_buffer || m_buffer->isLoading())
        return;
    // A long text's regions come with the pass its colouring started.
    if (m_colouring.regionsComeWithPass())
        return;
    m_folding->detectFoldableRegions(m_language, m_colouring.documentText());
    m_buffer->foldRegions = m_folding->foldableRegions();
    m_buffer->foldRegionsLanguage = m_language;
    revealCaret();
    m_lineNumberView->update();
}

void EditorContainerView::queueCaretCheck() {
    if (m_revealQueued)
        return;
    m_revealQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_revealQueued = false;
            if (std::exchange(m_foldsRestored, false))
                moveCaretOutOfFolds(); // the folds an undo brought back stay
            else
                revealCaret();
        },
        Qt::QueuedConnection);
}

void EditorContainerView::revealCaret() {
    // Until the caret an undo places is looked at, the folds it brought back stay.
    if (m_foldsRestored)
        return;
    // The caret's line is never hidden: a caret that lands on a hidden line, or a line that
    // an edit or new fold regions put inside a fold, opens the fold hiding it.
    const QTextCursor cursor = m_textView->textCursor();
    while (!cursor.block().isVisible()) {
        const auto hiding = m_folding->foldHiding(cursor.blockNumber() + 1);
        if (!hiding)
            break;
        m_folding->reveal(*hiding);
    }
}

void EditorContainerView::moveCaretOutOfFolds() {
    // Folding the lines the caret stands on puts the caret at the end of the fold's first
    // line, so what is typed next goes where the user sees it.
    QTextCursor cursor = m_textView->textCursor();
    const bool anchorHidden = !cursor.document()->findBlock(cursor.anchor()).isVisible();
    int position = cursor.position();
    for (QTextBlock block = cursor.block(); !block.isVisible();) {
        const auto hiding = m_folding->foldHiding(block.blockNumber() + 1);
        if (!hiding)
            return;
        block = block.document()->findBlockByNumber(hiding->startLine - 1);
        position = block.position() + block.length() - 1;
    }
    if (position == cursor.position() && !anchorHidden)
        return;
    cursor.setPosition(position);
    m_textView->setTextCursor(cursor);
}

void EditorContainerView::takeFoldRegions(const FoldableRegions& regions) {
    if (m_buffer) {
        m_buffer->foldRegions = regions;
        m_buffer->foldRegionsLanguage = m_language;
    }
    m_folding->setFoldableRegions(regions);
    revealCaret();
    m_lineNumberView->update();
}

void EditorContainerView::selectionMoved() {
    if (!m_buffer || m_switching)
        return;
    revealCaret();
    const QTextCursor cursor = m_textView->textCursor();
    QTextCursor start(m_textView->document());
    start.setPosition(cursor.selectionStart());
    const TextMirror& mirror = m_buffer->mirror();
    const int line = mirror.lineOfBlock(start.blockNumber()) + 1;
    const int column = mirror.columnOf(start.position()) + 1;
    if (m_delegate)
        m_delegate->cursorPositionChanged(m_buffer->document(), line, column);
}

void EditorContainerView::scrolled() {
    m_colouring.colourVisibleBlocks();
    m_lineNumberView->update();
    const QTextBlock first = m_textView->firstVisibleBlock();
    const QTextCursor bottom = m_textView->cursorForPosition(QPoint(0, m_textView->viewport()->height() - 1));
    const TextMirror* mirror = m_buffer ? &m_buffer->mirror() : nullptr;
    auto lineOf = [mirror](int block) { return mirror ? mirror->lineOfBlock(block) : block; };
    m_minimapView->setVisibleLines({lineOf(first.blockNumber()), lineOf(bottom.blockNumber())});
    m_minimapView->update();
}

void EditorContainerView::focusEditorRequested() {
    const QPointer<EditorContainerView> self(this);
    QTimer::singleShot(0, this, [self] {
        if (!self)
            return;
        QTextCursor cursor = self->m_textView->textCursor();
        cursor.setPosition(0);
        self->m_textView->setTextCursor(cursor);
        self->m_textView->ensureCursorVisible();
        if (self->window() && self->window()->isVisible())
            self->m_textView->setFocus(Qt::OtherFocusReason);
    });
}

void EditorContainerView::textDocumentSwapped() {
    const DocumentPtr document = m_document;
    const QPointer<EditorBuffer> buffer = m_buffer;
    const std::optional<KeptCaret> caret = m_caretAfterReplacement;
    // Shown again as on a tab switch, which costs what the screen shows.
    m_document.reset();
    m_buffer = nullptr;
    showDocument(document, m_language);
    if (!buffer || m_buffer != buffer)
        return;
    if (caret) {
        QTextDocument* text = m_buffer->textDocument();
        const QTextBlock block = text->findBlockByNumber(std::clamp(caret->block, 0, text->blockCount() - 1));
        QTextCursor cursor(text);
        cursor.setPosition(block.position() + std::clamp(caret->column, 0, std::max(block.length() - 1, 0)));
        m_textView->setTextCursor(cursor);
        m_textView->verticalScrollBar()->setValue(caret->scroll);
    }
    if (m_delegate)
        m_delegate->textDidChange(document, *m_buffer, false);
}

void EditorContainerView::undo() {
    if (m_buffer && m_buffer->canUndoReplacement()) {
        m_buffer->undoReplacement(); // shown again as it comes back
        return;
    }
    m_textView->QPlainTextEdit::undo();
}

void EditorContainerView::redo() {
    if (m_buffer && m_buffer->canRedoReplacement()) {
        m_buffer->redoReplacement();
        return;
    }
    m_textView->QPlainTextEdit::redo();
}

void EditorContainerView::showWorking(bool working) {
    if (!working) {
        if (m_working)
            m_working->hide();
        return;
    }
    if (!m_working) {
        auto* label = new QLabel(QStringLiteral("Working…"), this);
        label->setAutoFillBackground(true);
        label->setMargin(6);
        m_working = label;
    }
    m_working->adjustSize();
    m_working->move(m_textView->geometry().topRight() - QPoint(m_working->width() + 24, -8));
    m_working->raise();
    m_working->show();
}
