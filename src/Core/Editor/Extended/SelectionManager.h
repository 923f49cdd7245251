#pragma once

#include "Core/Editor/EditorTextView.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <functional>
#include <optional>

// Selection commands over a text view. The view holds one selection, so where several ranges
// are selected the first is the view's selection and the others are painted alike until
// the selection changes.
class SelectionManager : public QObject {
    Q_OBJECT
public:
    using Range = EditorTextView::PaintedRange; // document position and length

    explicit SelectionManager(EditorTextView* textView = nullptr, QObject* parent = nullptr);

    EditorTextView* textView() const { return m_view; }
    // Serves `textView` from now on (and drops a text source set for the view before).
    void setTextView(EditorTextView* textView);

    // Every literal, case-sensitive, non-overlapping hit of `needle` (the user's text, breaks
    // as they are) in the user's text of `document`, as document ranges.
    static QList<Range> findOccurrences(const QTextDocument& document, QStringView needle);
    // The same in `text`, the user's text of a document whose only breaks longer than one
    // separator are CR LF.
    static QList<Range> findOccurrences(QStringView text, QStringView needle);

    // Where the user's text is read from: by default the view's document, read back whole
    // for every search; an owner that keeps the text at hand hands it over instead.
    void setTextSource(std::function<const QString&()> text) { m_textSource = std::move(text); }
    // Characters of the user's text read back from the document for searching so far.
    qint64 charactersRead() const { return m_charactersRead; }

    // Every literal, case-sensitive, non-overlapping hit of the selected text from the start
    // of the text (the user's text: a selected CR LF matches only CR LF). Nothing without a
    // selection. Answers the number of hits.
    qsizetype selectAllOccurrences();
    // The ranges selected by the last selectAllOccurrences, while its selection stands.
    QList<Range> selectedRanges() const;

    void selectWord();
    // The caret's lines, with the break that ends the last of them.
    void selectLine();
    // Nothing → the word, a word → its line, lines → the whole text.
    void expandSelection();

private:
    // Takes the hits: the first is the view's selection, the others are painted.
    void setRanges(QList<Range> ranges);

    QPointer<EditorTextView> m_view;
    // The last hits: the selected one apart, the painted others in the list the view paints
    // (so a hundred thousand hits are held once).
    std::optional<Range> m_selected;
    QList<Range> m_others;
    std::function<const QString&()> m_textSource;
    qint64 m_charactersRead = 0;
};
