#include "KelvoEditorContainer.h"

#include "KelvoTextView.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QTextBlock>

KelvoEditorContainer::KelvoEditorContainer(QWidget* parent) : QWidget(parent) {
    m_textView = new KelvoTextView(this);
    m_textView->setEditorContainer(this);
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
    m_textView->setTextInsets(4, 8, 6, 8);

    m_mirror = new TextMirror(m_textView->document(), this);
    connect(m_mirror, &TextMirror::edited, this, &KelvoEditorContainer::textEdited);
    connect(m_textView, &QPlainTextEdit::cursorPositionChanged, this, &KelvoEditorContainer::selectionMoved);
    connect(m_textView, &QPlainTextEdit::selectionChanged, this, &KelvoEditorContainer::selectionMoved);

    m_autoCompleteManager.setTextView(m_textView);
    m_codeFoldingManager.setDocument(m_textView->document());
    m_textView->setCodeFoldingManager(&m_codeFoldingManager);
    // The gutter (65 wide, 0 when hidden) goes to the left of the text view.
    layOut();
}

KelvoEditorContainer::~KelvoEditorContainer() {
    // The pop-up and the managers must not reach a text view that is going away.
    m_autoCompleteManager.hideCompletion();
    m_autoCompleteManager.setTextView(nullptr);
    disconnect(m_textView, nullptr, this, nullptr);
}

void KelvoEditorContainer::setText(const QString& text) {
    m_mirror->load(text);
    recolourAll();
}

void KelvoEditorContainer::setCurrentLanguage(Language language) {
    if (m_currentLanguage == language)
        return;
    m_currentLanguage = language;
    recolourAll();
}

void KelvoEditorContainer::recolourAll() {
    m_highlighter.highlight(m_textView->document(), m_currentLanguage);
    m_codeFoldingManager.detectFoldableRegions(m_currentLanguage, m_mirror->text());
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
    m_textView->setBackgroundColor(theme.backgroundColor.toQColor());
    m_textView->setCaretColor(theme.cursorColor.toQColor());
    QPalette palette = m_textView->palette();
    palette.setColor(QPalette::Base, theme.backgroundColor.toQColor());
    palette.setColor(QPalette::Text, theme.textColor.toQColor());
    m_textView->setPalette(palette);
    m_highlighter.highlight(m_textView->document(), m_currentLanguage);
}

void KelvoEditorContainer::textEdited(int position, int charsRemoved, int charsAdded) {
    // Qt leaves colours at their old offsets on an insertion, so the lines an edit touched
    // are coloured at once.
    QTextDocument* doc = m_textView->document();
    const int first = doc->findBlock(position).blockNumber();
    const int last = doc->findBlock(position + charsAdded).blockNumber();
    if (first >= 0)
        m_highlighter.highlightBlocks(doc, m_currentLanguage, first, std::max(first, last));
    Q_UNUSED(charsRemoved);
    if (KelvoEditorDelegate* d = delegate())
        d->textDidChange(m_mirror->text());
}

CursorPosition KelvoEditorContainer::positionAt(int documentPosition) const {
    const QTextBlock block = m_textView->document()->findBlock(documentPosition);
    return {block.blockNumber() + 1, documentPosition - block.position() + 1,
            int(m_mirror->textPosition(documentPosition))};
}

void KelvoEditorContainer::selectionMoved() {
    KelvoEditorDelegate* d = delegate();
    if (!d)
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
    m_textView->setGeometry(gutter, 0, std::max(0, width() - gutter), height());
}
