/*
 * Drives a find bar over an EditorTextView: its fields and buttons build a Find::Matcher from the
 * find text and the case switch, and that matcher searches a cached copy of the document's text
 * with its line breaks written out. A Find::PositionMap converts between offsets in that text and
 * document positions, so each hit is selected in the view by its document range. searched() builds
 * the cache lazily, and any edit of the contents drops it, so the first search after an edit
 * rebuilds it. Replacements go through LineBreakBridge::insertTyped inside a cursor edit block,
 * which makes each one a single undo step.
 */
#include "FindBar.h"

#include "Core/Editor/EditorTextView.h"
#include "Services/TextUtilities.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QTextBlock>
#include <QToolButton>

namespace {

// Tab focus only, so a click on the button leaves the keyboard in the find field; auto-default off
// keeps a focused button from taking Return, which the bar's event filter handles instead.
QPushButton* button(const QString& text, const QString& objectName, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setObjectName(objectName);
    b->setFocusPolicy(Qt::TabFocus);
    b->setAutoDefault(false);
    return b;
}

} // namespace

FindBar::FindBar(EditorTextView* view, QWidget* parent)
    : QWidget(parent), m_view(view), m_findField(new QLineEdit(this)), m_replaceField(new QLineEdit(this)),
      m_caseButton(new QToolButton(this)), m_previousButton(button(QString(), "previous", this)),
      m_nextButton(button(QString(), "next", this)), m_replaceButton(button(tr("Replace"), "replace", this)),
      m_replaceAllButton(button(tr("All"), "replaceAll", this)),
      m_doneButton(button(tr("Done"), "done", this)), m_status(new QLabel(this)) {
    setObjectName("findBar");
    setAutoFillBackground(false);
    m_findField->setObjectName("findField");
    m_findField->setPlaceholderText(tr("Find"));
    m_findField->setClearButtonEnabled(true);
    m_replaceField->setObjectName("replaceField");
    m_replaceField->setPlaceholderText(tr("Replace"));
    m_caseButton->setObjectName("matchCase");
    m_caseButton->setText(QStringLiteral("Aa"));
    m_caseButton->setCheckable(true);
    m_caseButton->setToolTip(tr("Match Case"));
    m_caseButton->setFocusPolicy(Qt::TabFocus);
    Symbols::apply(m_previousButton, QStringLiteral("chevron.left"));
    Symbols::apply(m_nextButton, QStringLiteral("chevron.right"));
    m_previousButton->setToolTip(tr("Previous"));
    m_nextButton->setToolTip(tr("Next"));
    m_status->setObjectName("findStatus");
    QPalette statusPalette = m_status->palette();
    statusPalette.setColor(QPalette::WindowText, SystemColors::secondary(palette()));
    m_status->setPalette(statusPalette);

    // Row 0 holds the find field, status, case switch, Previous, Next and Done. Row 1 puts the
    // replace field under the find field and Replace and All under Previous and Next. Only column
    // 0 stretches.
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(6, 4, 6, 4);
    grid->setHorizontalSpacing(4);
    grid->setVerticalSpacing(4);
    grid->addWidget(m_findField, 0, 0);
    grid->addWidget(m_status, 0, 1);
    grid->addWidget(m_caseButton, 0, 2);
    grid->addWidget(m_previousButton, 0, 3);
    grid->addWidget(m_nextButton, 0, 4);
    grid->addWidget(m_doneButton, 0, 5);
    grid->addWidget(m_replaceField, 1, 0);
    grid->addWidget(m_replaceButton, 1, 3, 1, 1);
    grid->addWidget(m_replaceAllButton, 1, 4, 1, 1);
    grid->setColumnStretch(0, 1);

    // textEdited fires only on the user's typing, so the setText in open() does not start a
    // search.
    connect(m_findField, &QLineEdit::textEdited, this, &FindBar::searchAsTyped);
    connect(m_caseButton, &QToolButton::toggled, this, &FindBar::searchAsTyped);
    connect(m_previousButton, &QPushButton::clicked, this, &FindBar::findPrevious);
    connect(m_nextButton, &QPushButton::clicked, this, &FindBar::findNext);
    connect(m_replaceButton, &QPushButton::clicked, this, &FindBar::replaceCurrent);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &FindBar::replaceAll);
    connect(m_doneButton, &QPushButton::clicked, this, &FindBar::close);
    // Both fields are filtered so that Escape and Return reach eventFilter before the line edit
    // passes them on.
    m_findField->installEventFilter(this);
    m_replaceField->installEventFilter(this);
    // Calls where both counts are zero change no characters and keep the cache.
    if (view)
        connect(view->document(), &QTextDocument::contentsChange, this, [this](int, int removed, int added) {
            if (removed != 0 || added != 0)
                m_searched.reset();
        });
    // Starts hidden; open() shows it.
    hide();
}

void FindBar::open() {
    if (m_view) {
        const QTextCursor cursor = m_view->textCursor();
        const QTextDocument* document = cursor.document();
        // A selection spanning several blocks is not copied, and the field keeps its old text.
        if (cursor.hasSelection() &&
            document->findBlock(cursor.selectionStart()) == document->findBlock(cursor.selectionEnd()))
            m_findField->setText(cursor.selectedText());
    }
    // Recorded before show() so shownChanged fires only when the bar actually appears; the host
    // lays out on that signal.
    const bool wasHidden = isHidden();
    show();
    raise();
    m_findField->setFocus(Qt::ShortcutFocusReason);
    m_findField->selectAll();
    // The document may have changed while the bar was hidden, so the count is refreshed.
    showCount();
    if (wasHidden)
        emit shownChanged(true);
}

void FindBar::close() {
    // The signal is sent only when the bar was showing.
    const bool wasShown = !isHidden();
    hide();
    if (m_view)
        m_view->setFocus(Qt::OtherFocusReason);
    if (wasShown)
        emit shownChanged(false);
}

QString FindBar::statusText() const {
    return m_status->text();
}

// Builds the searchable text and the PositionMap between text offsets and document positions.
// Callers hold the returned reference only until the document next changes.
const FindBar::Searched& FindBar::searched() {
    if (!m_searched) {
        Searched s;
        const QTextDocument& document = *m_view->document();
        s.text = TextUtilities::replaceLoneSurrogates(LineBreakBridge::text(document));
        const std::vector<LineBreakKind> kinds = LineBreakBridge::breakKinds(document);
        std::vector<qsizetype> pieceBreaks;
        if (std::find(kinds.begin(), kinds.end(), LineBreakKind::piece) != kinds.end()) {
            // Where the pieces of a long line meet, in the text (where no break stands).
            qsizetype at = 0;
            size_t i = 0;
            for (QTextBlock block = document.firstBlock(); block.isValid() && i < kinds.size();
                 block = block.next(), ++i) {
                // block.length() counts the block's separator, so length minus one is its text.
                // `at` then moves past the written break. For example, a block "ab" (length 3)
                // advances `at` by 2 before its break is added.
                at += block.length() - 1;
                if (kinds[i] == LineBreakKind::piece)
                    pieceBreaks.push_back(at);
                at += LineBreakBridge::breakText(kinds[i]).size();
            }
        }
        s.positions = Find::PositionMap::build(s.text, kinds, pieceBreaks);
        m_searched = std::move(s);
    }
    return *m_searched;
}

Find::Matcher FindBar::matcher() const {
    // Rebuilt on every call, so it always reflects the current field text and case switch.
    return Find::Matcher({m_findField->text(), false, m_caseButton->isChecked()});
}

void FindBar::select(const Find::TextMatch& match) {
    const Searched& s = searched();
    QTextCursor cursor(m_view->document());
    // Anchor at the match start and caret at its end, both mapped from text offsets to document
    // positions.
    cursor.setPosition(s.positions.documentStart(match.start));
    cursor.setPosition(s.positions.documentEnd(match.end), QTextCursor::KeepAnchor);
    m_view->setTextCursor(cursor);
    m_view->ensureCursorVisible();
}

// Accepts the range only when the first hit searched from `from` maps back to exactly [from, to).
// An empty range is never a match.
bool FindBar::isMatch(int from, int to) {
    const Find::Matcher m = matcher();
    if (!m_view || m.isEmpty() || from == to)
        return false;
    const Searched& s = searched();
    const std::optional<Find::TextMatch> hit = m.next(s.text, s.positions.textPosition(from));
    return hit && s.positions.documentStart(hit->start) == from && s.positions.documentEnd(hit->end) == to;
}

void FindBar::searchAsTyped() {
    if (!m_view)
        return;
    const Find::Matcher m = matcher();
    if (m.isEmpty()) {
        m_status->clear();
        return;
    }
    // Typing on extends the match under the selection, so start where it starts.
    const Searched& s = searched();
    // Starts at the selection start, so adding letters keeps the same match while it still fits.
    // If nothing follows, the search wraps to 0.
    const qsizetype from = s.positions.textPosition(m_view->textCursor().selectionStart());
    std::optional<Find::TextMatch> hit = m.next(s.text, from);
    if (!hit)
        hit = m.next(s.text, 0);
    if (hit)
        select(*hit);
    showCount();
}

void FindBar::showCount() {
    const Find::Matcher m = matcher();
    if (!m_view || m.isEmpty()) {
        m_status->clear();
        return;
    }
    const Searched& s = searched();
    int count = 0;
    // Counts every hit, resuming each time at the point resumeAfter gives for the previous one.
    for (auto hit = m.next(s.text, 0); hit; hit = m.next(s.text, Find::Matcher::resumeAfter(s.text, *hit)))
        ++count;
    m_status->setText(count == 0   ? tr("Not found")
                      : count == 1 ? tr("1 match")
                                   : tr("%1 matches").arg(count));
}

bool FindBar::findNext() {
    const Find::Matcher m = matcher();
    if (!m_view || m.isEmpty())
        return false;
    const Searched& s = searched();
    // Searches from the selection end, so the current match is skipped. If the selection holds the
    // only match, the search wraps and selects it again.
    const qsizetype from = s.positions.textPosition(m_view->textCursor().selectionEnd());
    std::optional<Find::TextMatch> hit = m.next(s.text, from);
    if (!hit)
        hit = m.next(s.text, 0);
    if (!hit) {
        m_status->setText(tr("Not found"));
        return false;
    }
    select(*hit);
    return true;
}

bool FindBar::findPrevious() {
    const Find::Matcher m = matcher();
    if (!m_view || m.isEmpty())
        return false;
    const Searched& s = searched();
    // Keeps the last hit starting before the selection start. With none, it wraps to the last hit
    // in the text. For hits at 3, 10 and 20: a selection starting at 10 picks 3, and one starting
    // at 2 picks 20.
    const qsizetype before = s.positions.textPosition(m_view->textCursor().selectionStart());
    std::optional<Find::TextMatch> last;
    std::optional<Find::TextMatch> lastBefore;
    for (auto hit = m.next(s.text, 0); hit; hit = m.next(s.text, Find::Matcher::resumeAfter(s.text, *hit))) {
        if (hit->start < before)
            lastBefore = hit;
        last = hit;
    }
    const std::optional<Find::TextMatch> chosen = lastBefore ? lastBefore : last;
    if (!chosen) {
        m_status->setText(tr("Not found"));
        return false;
    }
    select(*chosen);
    return true;
}

bool FindBar::replaceCurrent() {
    if (!m_view || m_view->isReadOnly())
        return false;
    QTextCursor cursor = m_view->textCursor();
    // A selection that is not a match is not replaced. Instead the next match is selected, so a
    // first press selects and a second press replaces.
    if (!isMatch(cursor.selectionStart(), cursor.selectionEnd())) {
        findNext();
        return false;
    }
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    LineBreakBridge::insertTyped(cursor, m_replaceField->text());
    cursor.endEditBlock();
    m_view->setTextCursor(cursor);
    // The edit has already fired contentsChange, so this search rebuilds the cache and starts
    // after the inserted text.
    findNext();
    showCount();
    return true;
}

int FindBar::replaceAll() {
    const Find::Matcher m = matcher();
    if (!m_view || m.isEmpty() || m_view->isReadOnly())
        return 0;
    const Searched& s = searched();
    std::vector<std::pair<int, int>> ranges;
    // All ranges come from one snapshot before any edit; empty hits are skipped and not counted.
    for (auto hit = m.next(s.text, 0); hit; hit = m.next(s.text, Find::Matcher::resumeAfter(s.text, *hit)))
        if (hit->end > hit->start)
            ranges.emplace_back(s.positions.documentStart(hit->start), s.positions.documentEnd(hit->end));
    if (ranges.empty()) {
        m_status->setText(tr("Not found"));
        return 0;
    }
    const QString replacement = m_replaceField->text();
    QTextCursor editor(m_view->document());
    editor.beginEditBlock();
    // From the last match back, so the positions of the ones before stay true.
    for (auto it = ranges.rbegin(); it != ranges.rend(); ++it) {
        editor.setPosition(it->first);
        editor.setPosition(it->second, QTextCursor::KeepAnchor);
        editor.removeSelectedText();
        LineBreakBridge::insertTyped(editor, replacement);
    }
    editor.endEditBlock();
    const int count = int(ranges.size());
    m_status->setText(count == 1 ? tr("1 replaced") : tr("%1 replaced").arg(count));
    return count;
}

bool FindBar::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Escape) {
            close();
            return true;
        }
        // Return is taken here: a line edit lets it on to its parents, and the text view
        // would type it over the match.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return in the replace field replaces; in the find field it moves forward, or back
            // with Shift.
            if (watched == m_replaceField)
                replaceCurrent();
            else if (key->modifiers() & Qt::ShiftModifier) // back, as Previous does
                findPrevious();
            else
                findNext();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// Paints the bar's background itself, since auto-fill is off, and draws a Mid-coloured line along
// the bottom edge to set it apart from the text.
void FindBar::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), palette().color(QPalette::Window));
    painter.setPen(palette().color(QPalette::Mid));
    painter.drawLine(rect().bottomLeft(), rect().bottomRight());
}
