#pragma once

#include "FoldableRegion.h"
#include "Models/Language.h"

#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QTextCursor>
#include <optional>

class QTextDocument;

// The fold regions of one text and which of them are folded. Folding hides the lines
// strictly between a region's first and last line in the layout; the text itself (and so the
// document's content and the undo history) never changes. Each fold is anchored to its first
// and last line, so it moves with them when lines are inserted or removed; after every edit a
// line is hidden exactly when it lies strictly inside a folded region. Undoing an edit brings
// back the folds that stood before it.
class CodeFoldingManager : public QObject {
    Q_OBJECT
public:
    explicit CodeFoldingManager(QTextDocument* document = nullptr, QObject* parent = nullptr);

    QTextDocument* document() const { return m_document; }
    // Another text comes in: the old one shows all its lines again and every fold is forgotten.
    void setDocument(QTextDocument* document);

    // Regions of the last detection, sorted by start line.
    const FoldableRegions& foldableRegions() const { return m_regions; }
    // Detects the regions of `text` (the document's text) for `language`.
    void detectFoldableRegions(Language language, QStringView text);
    // Takes regions detected elsewhere. A fold whose start line no longer starts a region
    // is opened; the others take their region's new end.
    void setFoldableRegions(FoldableRegions regions);

    void toggleFold(int line);
    void fold(const FoldableRegion& region);
    void unfold(const FoldableRegion& region);
    // Opens the fold at the region's first line for the caret, as an edit's consequence:
    // undoing the edit folds it again (unfold() is the user's, which undo leaves alone).
    void reveal(const FoldableRegion& region);
    void foldAll();
    void unfoldAll();
    // Opens every fold without announcing it (the text is being replaced).
    void clearFoldState();

    std::optional<FoldableRegion> regionAt(int line) const;
    bool isFolded(const FoldableRegion& region) const;
    bool isLineFolded(int line) const;
    QSet<int> foldedLines() const;
    QSet<int> foldedRegionStartLines() const;
    // The folded regions with the lines they have now (their anchors follow edits), in the
    // order they were folded.
    FoldableRegions foldedRegions() const;
    // The folded region whose hidden lines hold `line`, if any.
    std::optional<FoldableRegion> foldHiding(int line) const;

signals:
    void foldStateChanged();
    // An undo brought back folds, or kept them (before foldStateChanged). The caret the undo places comes
    // after: one inside them belongs on the fold's first line rather than opening it.
    void foldsRestored();

private:
    struct Fold {
        QTextCursor start; // in the region's first line
        QTextCursor end;   // in its last line
        FoldableRegion::FoldType type = FoldableRegion::FoldType::braces;
        int startLine() const { return start.blockNumber() + 1; }
        int endLine() const { return end.blockNumber() + 1; }
    };
    using Span = std::pair<int, int>; // lines, both included

    // The fold of a region; none when it would hide no line or lies outside the text.
    std::optional<Fold> foldFor(const FoldableRegion& region) const;

    QList<Span> hiddenSpans() const;
    // Gives the lines of `lines` the visibility the folds ask for. Every line whose
    // visibility may be wrong must be among them.
    void applyVisibility(const QList<Span>& lines);
    // An edit can join a hidden line with a visible one or split one: the lines it touched
    // take the visibility the folds ask for. Lines it did not touch keep theirs, which the
    // folds (moved along with their anchors) still ask for.
    void documentEdited(int position, int charsRemoved, int charsAdded);
    void watch(QTextDocument* document);
    void announce();
    // Whether characters position..position+length lie on the fold's lines.
    bool touches(const Fold& fold, int position, int length) const;
    // Drops the fold at `startLine` from the undo history's folds.
    void forget(int startLine);
    // Notes the folds as they stand, for the undo history.
    void remember();

    QPointer<QTextDocument> m_document;
    QMetaObject::Connection m_editWatch;
    FoldableRegions m_regions;
    QList<Fold> m_folds;
    FoldableRegions m_foldsNow;           // the folds after the last change
    QList<FoldableRegions> m_foldsAtStep; // [n]: the folds when n undo steps were available
    int m_undoSteps = 0;                  // undo steps available after the last edit
};
