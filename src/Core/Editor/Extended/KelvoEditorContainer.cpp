#include "KelvoEditorContainer.h"

#include "Core/Editor/LineBreakBridge.h"
#include "FindBar.h"
#include "FindBarHost.h"
#include "LineNumberView.h"
#include "MultiCursorManager.h"
#include "SelectionManager.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QKeyEvent>
#include <QTextBlock>

namespace {

// The project's plain editing view with room round its text, and the find bar.
class PlainTextView : public EditorTextView {
public:
    explicit PlainTextView(QWidget* parent)
        : EditorTextView(parent),
          findBarHost(new FindBarHost(this, [this](const QMargins& m) { setViewportMargins(m); })) {}
    void setTextInsets(int left, int top, int right, int bottom) {
        findBarHost->setInsets(QMargins(left, top, right, bottom));
    }

    FindBarHost* findBarHost;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const bool isFindKey =
            ((event->modifiers() & Qt::ControlModifier) && findBarHost->handleChord(event)) ||
            findBarHost->handleEscape(event);
        if (isFindKey) {
            event->accept();
            return;
        }
        EditorTextView::keyPressEvent(event);
    }
};

} // namespace

KelvoEditorContainer::KelvoEditorContainer(QWidget* parent) : QWidget(parent) {
    // A plain text view: the extended key commands belong to a KelvoTextView, which its
    // owner links to this container.
    auto* textView = new PlainTextView(this);
    m_textView = textView;
    m_textView->setFrameShape(QFrame::NoFrame);
    m_textView->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    m_textView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_textView->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    m_textView->setUndoRedoEnabled(true);
    m_textView->setCaretColor(SystemColors::color(SystemColor::yellow));
    m_textView->setBackgroundColor(QColor::fromRgbF(0.12f, 0.12f, 0.14f, 1));
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, QColor::fromRgbF(0.12f, 0.12f, 0.14f, 1));
    palette.setColor(QPalette::Text, Qt::white);
    m_textView->setPalette(palette);
    m_textView->setFont(Fonts::monospaced(14));
    m_textView->document()->setDocumentMargin(0);
    // Insets of 4 across and 8 down; lines wrap 10 short of the content width, so 6 on
    // the right.
    textView->setTextInsets(4, 8, 6, 8);

    m_mirror = new TextMirror(m_textView->document(), this);
    m_text = m_mirror->text();
    connect(m_mirror, &TextMirror::edited, this, &KelvoEditorContainer::textEdited);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, &KelvoEditorContainer::selectionMoved);
    connect(m_textView, &QPlainTextEdit::selectionChanged, this, &KelvoEditorContainer::selectionMoved);

    m_autoCompleteManager.setTextView(m_textView);
    m_codeFoldingManager.setDocument(m_textView->document());
    m_textView->setCodeFoldingManager(&m_codeFoldingManager);
    m_multiCursorManager = new MultiCursorManager(m_textView, this);
    m_selectionManager = new SelectionManager(m_textView, this);
    // The container keeps the user's text in step with every edit: the search reads that.
    m_selectionManager->setTextSource([this]() -> const QString& { return m_text; });

    // The gutter goes left of the text view, above it in the stacking order.
    m_lineNumberView = new LineNumberView(this);
    m_lineNumberView->setTextView(m_textView);
    m_lineNumberView->codeFoldingManager = &m_codeFoldingManager;
    m_lineNumberView->raise();
    layOut();
}

KelvoEditorContainer::~KelvoEditorContainer() {
    // The pop-up and the managers must not reach a text view that is going away.
    m_autoCompleteManager.hideCompletion();
    m_autoCompleteManager.setTextView(nullptr);
    m_lineNumberView->setTextView(nullptr);
    disconnect(m_mirror, nullptr, this, nullptr);
    if (m_textView)
        disconnect(m_textView, nullptr, this, nullptr);
}

void KelvoEditorContainer::setText(const QString& text) {
    if (!m_textView)
        return;
    m_mirror->load(text);
    m_text = m_mirror->text();
    m_hadLoneCr = m_mirror->crBreakCount() > 0;
}

void KelvoEditorContainer::setCurrentLanguage(Language language) {
    if (m_currentLanguage == language)
        return;
    m_currentLanguage = language;
}

FindBar* KelvoEditorContainer::findBar() {
    return m_textView ? static_cast<PlainTextView*>(m_textView.data())->findBarHost->bar() : nullptr;
}

void KelvoEditorContainer::setDelegate(QObject* object) {
    m_delegate = object;
}

KelvoEditorDelegate* KelvoEditorContainer::delegate() const {
    return dynamic_cast<KelvoEditorDelegate*>(m_delegate.data());
}

void KelvoEditorContainer::setShowLineNumbers(bool show) {
    if (m_showLineNumbers == show)
        return;
    m_showLineNumbers = show;
    layOut();
}

void KelvoEditorContainer::setTheme(const EditorTheme& theme) {
    m_theme = theme;
    m_highlighter.setTheme(theme);
    m_lineNumberView->backgroundColor = theme.gutterColor.toQColor();
    m_lineNumberView->textColor = theme.lineNumberColor.toQColor();
    m_lineNumberView->update();
    if (m_textView)
        m_textView->applyTheme(theme);
}

int KelvoEditorContainer::documentPosition(qsizetype textOffset) const {
    if (!m_textView)
        return 0;
    const int documentLength = m_textView->document()->characterCount() - 1;
    if (m_mirror->wideBreakCount() == 0)
        return int(std::clamp<qsizetype>(textOffset, 0, documentLength));
    // Each CR LF before a position makes its offset one larger: the position is the last one
    // whose offset does not pass textOffset.
    int low = int(std::clamp<qsizetype>(textOffset - m_mirror->wideBreakCount(), 0, documentLength));
    int high = int(std::clamp<qsizetype>(textOffset, 0, documentLength));
    while (low < high) {
        const int middle = low + (high - low + 1) / 2;
        if (m_mirror->textPosition(middle) <= textOffset)
            low = middle;
        else
            high = middle - 1;
    }
    return low;
}

void KelvoEditorContainer::readTextBack() {
    m_text = LineBreakBridge::text(*m_textView->document());
    m_charactersCopied += m_text.size();
}

bool KelvoEditorContainer::patchText(int position, int charsRemoved, int charsAdded) {
    // Whether the text before this edit or after it has a lone CR.
    const bool nearLoneCr = m_hadLoneCr || m_mirror->crBreakCount() > 0;
    m_hadLoneCr = m_mirror->crBreakCount() > 0;
    if (m_mirror->isTextCurrent()) {
        // The mirror could not follow this edit and read the whole text back itself.
        m_text = m_mirror->text();
        return true;
    }
    const QTextDocument* doc = m_textView->document();
    const int documentLength = doc->characterCount() - 1;
    if (position < 0 || charsAdded < 0 || position + charsAdded > documentLength) {
        readTextBack();
        return true;
    }
    // What follows the added text is what followed the removed text, so the removed part
    // ends where the old text keeps as many characters after it as the new one has.
    const qsizetype start = m_mirror->textPosition(position);
    // Next to a lone CR, an edit can change how the line feeds of the empty lines right after
    // it are written (see LineBreakBridge::text): those are read back with it.
    int end = position + charsAdded;
    if (nearLoneCr) {
        while (end < documentLength && doc->characterAt(end) == QChar::ParagraphSeparator)
            ++end;
    }
    const QString added = LineBreakBridge::text(*doc, position, end);
    m_charactersCopied += added.size();
    const qsizetype newLength = documentLength + m_mirror->wideBreakCount();
    const qsizetype tail = newLength - start - added.size();
    const qsizetype removedEnd = m_text.size() - tail;
    if (start < 0 || tail < 0 || removedEnd < start) {
        readTextBack();
        return true;
    }
    if (charsRemoved == charsAdded && removedEnd - start == added.size()) {
        // The same length both ways may be a change of format only.
        m_charactersCopied += added.size();
        if (QStringView(m_text).sliced(start, added.size()) == added)
            return false;
    }
    m_text.replace(start, removedEnd - start, added);
    return true;
}

void KelvoEditorContainer::textEdited(int position, int charsRemoved, int charsAdded) {
    if (!m_textView)
        return;
    if (!patchText(position, charsRemoved, charsAdded))
        return;
    if (KelvoEditorDelegate* d = delegate())
        d->textDidChange(m_text);
    m_lineNumberView->update();
}

CursorPosition KelvoEditorContainer::positionAt(int documentPosition) const {
    const QTextBlock block = m_textView->document()->findBlock(documentPosition);
    return {block.blockNumber() + 1, documentPosition - block.position() + 1,
            int(m_mirror->textPosition(documentPosition))};
}

void KelvoEditorContainer::selectionMoved() {
    KelvoEditorDelegate* d = delegate();
    if (!d || !m_textView)
        return;
    const QTextCursor cursor = m_textView->textCursor();
    const CursorPosition start = positionAt(cursor.selectionStart());
    d->cursorPositionChanged(start.line, start.column, start.offset);
    if (!cursor.hasSelection())
        d->selectionChanged(std::nullopt);
    else
        d->selectionChanged(TextSelection{start, positionAt(cursor.selectionEnd())});
}

void KelvoEditorContainer::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layOut();
}

void KelvoEditorContainer::layOut() {
    const int gutter = m_showLineNumbers ? gutterWidth : 0;
    m_lineNumberView->setGeometry(0, 0, gutter, height());
    m_lineNumberView->setVisible(m_showLineNumbers);
    if (!m_textView)
        return;
    // Lines wrap 10 short of the text view's width, but never narrower than 100.
    const int minimumWrap = 100;
    m_textView->setGeometry(gutter, 0, std::max(width() - gutter, minimumWrap + 10), height());
}
