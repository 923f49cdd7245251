/*
 * A find-and-replace panel. Any change to the query, the case or regex toggles, or the editor's
 * text restarts an incremental search. A snapshot of the text and a matcher go to m_search, whose
 * batches come back through takeBatch into the highlight ranges shared with the editor. m_revision
 * ties those results to the snapshot. Selecting, replacing and counting all check it against the
 * editor's current revision. A replacement edits the editor, which fires textChanged and so
 * restarts the search, with m_originAfterEdit placing the next match after the inserted text.
 * Hiding or destroying the panel cancels the search and removes the highlights.
 */
#include "SearchOverlay.h"

#include "App/AppState.h"
#include "Core/Editor/MatchHighlights.h"
#include "OverlayEditor.h"
#include "Services/TextUtilities.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

namespace {

// The symbol is drawn 14 px tall in the secondary colour, at the label's device pixel ratio, so it
// stays sharp on high-density screens.
QLabel* symbolLabel(const QString& symbolName, QWidget* parent) {
    auto* label = new QLabel(parent);
    label->setPixmap(Symbols::pixmap(symbolName, 14, SystemColors::secondary(parent->palette()),
                                     label->devicePixelRatioF()));
    Symbols::tag(label, symbolName);
    return label;
}

// Toggles never take the focus, so typing stays in the field. Their toggled signal restarts the
// search in the constructor.
QToolButton* toggle(const QString& symbolName, const QString& tooltip, const QString& objectName,
                    QWidget* parent) {
    auto* button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setCheckable(true);
    button->setAutoRaise(true);
    button->setFocusPolicy(Qt::NoFocus);
    Symbols::apply(button, symbolName);
    button->setToolTip(tooltip);
    return button;
}

// A row backed by the secondary colour at 10 %, with rounded corners.
QFrame* fieldRow(const QString& objectName, QWidget* parent) {
    auto* row = new QFrame(parent);
    row->setObjectName(objectName);
    QColor backing = SystemColors::secondary(parent->palette());
    backing.setAlphaF(0.1f);
    // The colour is written as #AARRGGBB so the 10 % alpha survives. The object-name selector
    // confines the rule to this row and keeps it off the child frames inside.
    row->setStyleSheet(QStringLiteral("QFrame#%1 { background: %2; border-radius: 6px; }")
                           .arg(objectName, backing.name(QColor::HexArgb)));
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->setSpacing(6);
    return row;
}

QLineEdit* plainField(const QString& placeholder, const QString& objectName, QWidget* parent) {
    auto* field = new QLineEdit(parent);
    field->setObjectName(objectName);
    field->setFrame(false);
    field->setPlaceholderText(placeholder);
    // Turns off the macOS focus ring, which would draw outside the rounded row.
    field->setAttribute(Qt::WA_MacShowFocusRect, false);
    return field;
}

// Length in the document of text inserted through the editor: a CR LF break is one position.
int documentLength(const QString& text) {
    // Example: "a\r\nb" has 4 characters and one CR LF, so its length is 3. A lone CR or LF still
    // counts as one.
    return int(text.size() - text.count(QStringLiteral("\r\n")));
}

} // namespace

// m_editorGuard is a QPointer to the same editor. The destructor and hideEvent use it because they
// may run after the editor is gone. The highlights object is created once here and shared with the
// editor for the panel's lifetime.
SearchOverlay::SearchOverlay(AppState& state, OverlayEditor& editor, QWidget* parent)
    : OverlayPanel(
          QStringLiteral("searchOverlay"), [&state] { state.setShowSearch(false); }, &editor, 10, parent),
      m_state(state), m_editorGuard(&editor), m_editor(editor),
      m_highlights(std::make_shared<MatchHighlights>()) {
    setFixedWidth(width);
    // Matches are painted in yellow at 35 % opacity.
    QColor highlight = SystemColors::color(SystemColor::yellow);
    highlight.setAlphaF(0.35f);
    m_highlights->colour = highlight;

    // Header: the title and the close button.
    m_title = Labels::plain(QString(), this);
    m_title->setObjectName(QStringLiteral("searchTitle"));
    m_title->setFont(Fonts::font(TextStyle::headline));
    auto* closeButton = new QToolButton(this);
    closeButton->setObjectName(QStringLiteral("searchClose"));
    closeButton->setAutoRaise(true);
    closeButton->setFocusPolicy(Qt::NoFocus);
    Symbols::apply(closeButton, QStringLiteral("xmark"));
    closeButton->setToolTip(QStringLiteral("Close"));
    connect(closeButton, &QToolButton::clicked, this, [this] { close(); });
    auto* header = new QHBoxLayout;
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(closeButton);

    // The search row.
    QFrame* searchRow = fieldRow(QStringLiteral("searchRow"), this);
    m_findField = plainField(QStringLiteral("Find"), QStringLiteral("findField"), searchRow);
    m_caseToggle = toggle(QStringLiteral("textformat"), QStringLiteral("Case Sensitive"),
                          QStringLiteral("caseSensitiveToggle"), searchRow);
    m_regexToggle = toggle(QStringLiteral("number"), QStringLiteral("Use Regular Expression"),
                           QStringLiteral("regexToggle"), searchRow);
    m_resultLabel = Labels::plain(QString(), searchRow);
    m_resultLabel->setObjectName(QStringLiteral("searchResult"));
    m_resultLabel->setFont(Fonts::font(TextStyle::caption));
    Labels::useSecondaryColour(m_resultLabel);
    // A width of its own, so that the toggles stay put whatever the label says; a reason as
    // long as an error's wraps.
    m_resultLabel->setWordWrap(true);
    m_resultLabel->setFixedWidth(110);
    searchRow->layout()->addWidget(symbolLabel(QStringLiteral("magnifyingglass"), searchRow));
    searchRow->layout()->addWidget(m_findField);
    searchRow->layout()->addWidget(m_caseToggle);
    searchRow->layout()->addWidget(m_regexToggle);
    searchRow->layout()->addWidget(m_resultLabel);
    static_cast<QHBoxLayout*>(searchRow->layout())->setStretchFactor(m_findField, 1);
    setFocusProxy(m_findField);

    // The replace row and its buttons, shown in replace mode only.
    QFrame* replaceRow = fieldRow(QStringLiteral("replaceRow"), this);
    m_replaceRow = replaceRow;
    m_replaceField = plainField(QStringLiteral("Replace"), QStringLiteral("replaceField"), replaceRow);
    replaceRow->layout()->addWidget(symbolLabel(QStringLiteral("arrow.triangle.swap"), replaceRow));
    replaceRow->layout()->addWidget(m_replaceField);
    m_buttonRow = new QWidget(this);
    auto* buttons = new QHBoxLayout(m_buttonRow);
    buttons->setContentsMargins(0, 0, 0, 0);
    m_replaceButton = new QPushButton(QStringLiteral("Replace"), m_buttonRow);
    m_replaceButton->setObjectName(QStringLiteral("replaceButton"));
    m_replaceAllButton = new QPushButton(QStringLiteral("Replace All"), m_buttonRow);
    m_replaceAllButton->setObjectName(QStringLiteral("replaceAllButton"));
    for (QPushButton* button : {m_replaceButton, m_replaceAllButton}) {
        button->setAutoDefault(false);
        button->setFocusPolicy(Qt::NoFocus);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    connect(m_replaceButton, &QPushButton::clicked, this, &SearchOverlay::replaceCurrent);
    connect(m_replaceAllButton, &QPushButton::clicked, this, &SearchOverlay::replaceAll);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addWidget(searchRow);
    layout->addWidget(m_replaceRow);
    layout->addWidget(m_buttonRow);

    for (QLineEdit* field : {m_findField, m_replaceField})
        field->installEventFilter(this);

    // The timer is single-shot. While it runs, the label keeps its last text; once it fires, an
    // unfinished search shows "Searching…". A search that ends within searchingHintDelay therefore
    // never flickers.
    m_searchingHint.setSingleShot(true);
    m_searchingHint.setInterval(searchingHintDelay);
    connect(&m_searchingHint, &QTimer::timeout, this, &SearchOverlay::updateLabel);

    connect(m_findField, &QLineEdit::textChanged, this, &SearchOverlay::restartSearch);
    connect(m_caseToggle, &QToolButton::toggled, this, &SearchOverlay::restartSearch);
    connect(m_regexToggle, &QToolButton::toggled, this, &SearchOverlay::restartSearch);
    // Edits from anywhere, including this panel's own replacements, make earlier matches stale, so
    // they start a new search.
    connect(&m_editor, &OverlayEditor::textChanged, this, &SearchOverlay::restartSearch);
    // The menu sets the flag first and the mode after: follow the mode while open.
    connect(&m_state, &AppState::searchModeChanged, this, &SearchOverlay::applyMode);

    // The editor paints m_highlights while it is set. Every in-place change to its ranges must be
    // followed by highlightsChanged().
    m_editor.setHighlights(m_highlights);
    applyMode();
    updateLabel();
}

SearchOverlay::~SearchOverlay() {
    // Cancelling first stops the batch callback from reaching a destroyed object.
    m_search.cancel();
    if (m_editorGuard)
        m_editorGuard->setHighlights(nullptr);
}

void SearchOverlay::hideEvent(QHideEvent* event) {
    // A hidden panel stops searching and takes its matches off the editor. The focus is handed
    // back afterwards by the base class.
    m_search.cancel();
    m_searchingHint.stop();
    if (m_editorGuard)
        m_editorGuard->setHighlights(nullptr);
    OverlayPanel::hideEvent(event);
}

void SearchOverlay::applyMode() {
    // Only the title and the visibility of the replace row and buttons depend on the mode. Search
    // state is untouched.
    const bool replacing = m_state.searchMode() == SearchMode::replace;
    m_title->setText(replacing ? QStringLiteral("Find and Replace") : QStringLiteral("Find"));
    m_replaceRow->setVisible(replacing);
    m_buttonRow->setVisible(replacing);
    refit();
}

bool SearchOverlay::resultsAreCurrent() const {
    // The revision comes from the snapshot taken when the search started. It differs from the
    // editor's revision after any edit or document switch until restartSearch runs again.
    return m_revision == m_editor.revision();
}

int SearchOverlay::matchCount() const {
    return int(m_highlights->ranges.size());
}

const MatchRanges& SearchOverlay::matches() const {
    return m_highlights->ranges;
}

void SearchOverlay::restartSearch() {
    m_search.cancel();
    m_searchingHint.stop();
    // Every piece of search state is reset, and the editor is told about the now-empty ranges
    // before the new search starts.
    m_current = -1;
    m_done = false;
    m_searched = {};
    m_positionsBuilt = false;
    m_highlights->ranges.clear();
    m_editor.highlightsChanged();
    m_matcher = Find::Matcher(
        Find::Query{m_findField->text(), m_regexToggle->isChecked(), m_caseToggle->isChecked()});
    // std::exchange clears the saved origin, so it applies only to the first search after a
    // replacement.
    const std::optional<int> originAfterEdit = std::exchange(m_originAfterEdit, std::nullopt);
    // An empty query, an invalid regex, or no document ends the search at once with no matches.
    // updateLabel then shows the matcher's error or nothing.
    if (m_matcher.isEmpty() || !m_matcher.isValid() || !m_editor.hasDocument()) {
        m_done = true;
        updateLabel();
        return;
    }
    // Without a replacement to follow, the search starts from the start of the selection, so the
    // first match chosen is at or after the caret.
    m_origin = originAfterEdit.value_or(m_editor.selection().first);
    m_searched = m_editor.snapshot();
    m_revision = m_searched.revision;
    m_searchingHint.start();
    // Batches arrive through this callback. Each carries whether the search has finished.
    m_search.start(m_searched, m_matcher, [this](std::shared_ptr<const MatchChunk> batch, bool done) {
        takeBatch(std::move(batch), done);
    });
}

void SearchOverlay::takeBatch(std::shared_ptr<const MatchChunk> batch, bool done) {
    // The text changed since this search began: a newer one is on its way.
    if (!resultsAreCurrent())
        return;
    // A null or empty batch adds nothing, but can still carry done.
    const bool found = batch && !batch->empty();
    if (found && m_current < 0) {
        // The first match at or after the caret, as soon as it is there.
        const auto first = std::find_if(batch->begin(), batch->end(),
                                        [this](const MatchRange& m) { return m.start >= m_origin; });
        // The index counts the matches already held plus the offset within this batch. Example: 40
        // held and the first match past the origin at offset 3 gives 43. The batch is appended
        // before selectIndex, so index 43 exists by then.
        const int index = matchCount() + int(first - batch->begin());
        m_highlights->ranges.append(batch);
        // If no match in this batch reaches the origin, m_current stays -1 and the next batch is
        // tried the same way.
        if (first != batch->end())
            selectIndex(index);
    } else if (found) {
        m_highlights->ranges.append(batch);
    }
    if (found)
        m_editor.highlightsChanged();
    if (done) {
        m_done = true;
        m_searchingHint.stop();
        // Nothing after the caret: the search wraps to the top.
        if (m_current < 0 && matchCount() > 0)
            selectIndex(0);
    }
    updateLabel();
}

void SearchOverlay::selectIndex(int index) {
    // Indices outside the matches found so far are ignored.
    if (index < 0 || index >= matchCount())
        return;
    m_current = index;
    const MatchRange& match = m_highlights->ranges.at(size_t(index));
    // The editor's select opens folds and centres the match's line.
    m_editor.select(match.start, match.end);
    updateLabel();
}

std::optional<int> SearchOverlay::selectedMatch() const {
    // A match counts as selected only while the editor's selection is exactly its range. Once the
    // caret moves, nullopt sends next and previous through the caret's position instead.
    if (m_current < 0 || m_current >= matchCount() || !resultsAreCurrent())
        return std::nullopt;
    const MatchRange& match = m_highlights->ranges.at(size_t(m_current));
    if (m_editor.selection() != std::pair{match.start, match.end})
        return std::nullopt;
    return m_current;
}

void SearchOverlay::selectNext() {
    if (matchCount() == 0 || !resultsAreCurrent())
        return;
    if (const std::optional<int> current = selectedMatch()) {
        // Wraps from the last match to the first, for example index 9 of 10 goes to 0.
        selectIndex((*current + 1) % matchCount());
        return;
    }
    // The caret moved away from the matches: go on from where it is.
    const size_t next = m_highlights->ranges.firstStartingAtOrAfter(m_editor.selection().first);
    // If no match starts at or after the caret, the search wraps to the first match.
    selectIndex(next == m_highlights->ranges.size() ? 0 : int(next));
}

void SearchOverlay::selectPrevious() {
    if (matchCount() == 0 || !resultsAreCurrent())
        return;
    if (const std::optional<int> current = selectedMatch()) {
        selectIndex((*current + matchCount() - 1) % matchCount());
        return;
    }
    // -1 means every match starts at or after the caret, so the previous one wraps to the last
    // match.
    const int index = int(m_highlights->ranges.firstStartingAtOrAfter(m_editor.selection().first)) - 1;
    selectIndex(index < 0 ? matchCount() - 1 : index);
}

// m_positions maps document positions to indices in the searched text. It is only built inside
// searchedText(), so that call must come before this one, as in replaceCurrent and replaceAll.
Find::TextMatch SearchOverlay::textMatch(const MatchRange& match) const {
    return {m_positions.textPosition(match.start), m_positions.textPosition(match.end)};
}

void SearchOverlay::replaceCurrent() {
    const std::optional<int> current = selectedMatch();
    // With no match selected, the first press only selects one. The next press replaces it.
    if (!current) {
        selectNext();
        return;
    }
    const MatchRange match = m_highlights->ranges.at(size_t(*current));
    const QString searched = searchedText();
    const Find::TextMatch inText = textMatch(match);
    const QString replacement = m_matcher.replacementFor(searched, inText, m_replaceField->text());
    if (replacement == QStringView(searched).mid(inText.start, inText.end - inText.start)) {
        selectNext(); // nothing would change, and a zero-length match must not hold the search
        return;
    }
    // The next match is the first after what was put in.
    m_originAfterEdit = match.start + documentLength(replacement) +
                        (match.start == match.end && replacement.isEmpty() ? 1 : 0);
    // The replace changes the text, which fires textChanged and runs restartSearch. That new
    // search reads m_originAfterEdit.
    m_editor.replace({{match.start, match.end, replacement}});
}

void SearchOverlay::replaceAll() {
    // Replace All waits for the whole search, so every match is in the ranges before any is
    // replaced.
    if (!m_done || matchCount() == 0 || !resultsAreCurrent())
        return;
    std::vector<OverlayEditor::Replacement> replacements;
    replacements.reserve(size_t(matchCount()));
    const QString replaceText = m_replaceField->text();
    const QString searched = searchedText();
    // Matches whose replacement equals their text are left out. Everything else goes to the editor
    // as one undo step, all measured against the same snapshot.
    for (size_t i = 0; i < m_highlights->ranges.size(); ++i) {
        const MatchRange& match = m_highlights->ranges.at(i);
        const Find::TextMatch inText = textMatch(match);
        QString replacement = m_matcher.replacementFor(searched, inText, replaceText);
        if (replacement == QStringView(searched).mid(inText.start, inText.end - inText.start))
            continue;
        replacements.push_back({match.start, match.end, std::move(replacement)});
    }
    m_editor.replace(replacements);
}

QString SearchOverlay::searchedText() {
    // As the search saw it: lone surrogates replaced, positions the same. The map from
    // document positions back into the text is made once per search.
    if (!m_positionsBuilt) {
        // The map is built on the first need in each search. restartSearch clears
        // m_positionsBuilt, so a new snapshot gets its own map.
        m_positions = Find::PositionMap::build(m_searched.text, m_searched.kinds, m_searched.pieceBreaks);
        m_positionsBuilt = true;
    }
    return TextUtilities::replaceLoneSurrogates(m_searched.text);
}

void SearchOverlay::updateLabel() {
    QString text;
    if (!m_matcher.isValid())
        text = m_matcher.errorText();
    else if (m_matcher.isEmpty())
        text = QString();
    else if (!m_done && !m_searchingHint.isActive())
        text = QStringLiteral("Searching…");
    else if (!m_done)
        text = m_resultLabel->text(); // a quick search shows its result without flicker
    else if (matchCount() == 0)
        text = QStringLiteral("No results");
    else if (m_current >= 0)
        text = QStringLiteral("%1 of %2").arg(m_current + 1).arg(matchCount());
    else
        text = QString::number(matchCount());
    // 20 characters is taken as the point where the 110 px label turns to more lines. Only
    // crossing it in either direction needs a new layout.
    const bool wrapsDifferently = (text.size() > 20) != (m_resultLabel->text().size() > 20);
    m_resultLabel->setText(text);
    m_resultLabel->setToolTip(TextUtilities::plainToolTip(text));
    // An error's reason takes more lines than a count: the panel grows once the row has.
    if (wrapsDifferently)
        QTimer::singleShot(0, this, [this] { refit(); });
    // Replace All is enabled only once the search is complete and found something, matching the
    // checks in replaceAll.
    m_replaceAllButton->setEnabled(m_done && matchCount() > 0);
}

bool SearchOverlay::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == m_findField || watched == m_replaceField)) {
        auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Return in the replace field replaces the selected match. In the find field,
            // Shift+Return goes to the previous match and Return to the next.
            if (watched == m_replaceField)
                replaceCurrent();
            else if (key->modifiers() & Qt::ShiftModifier)
                selectPrevious();
            else
                selectNext();
            return true;
        }
    }
    return OverlayPanel::eventFilter(watched, event);
}
