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
// after a region's first line in the layout (up to its closing line for braces and tags,
// through the block's last line for indentation); the text itself (and so the document's content
// and the undo history) never changes. Each fold is anchored to its lines, so it moves
// with them when lines are inserted or removed above it.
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
    void foldAll();
    void unfoldAll();
    // Opens every fold without announcing it (the text is being replaced).
    void clearFoldState();

    std::optional<FoldableRegion> regionAt(int line) const;
    bool isFolded(const FoldableRegion& region) const;
    bool isLineFolded(int line) const;
    QSet<int> foldedLines() const;
    QSet<int> foldedRegionStartLines() const;
    // The folded region whose hidden lines hold `line`, if any.
    std::optional<FoldableRegion> foldHiding(int line) const;

signals:
    void foldStateChanged();

private:
    struct Fold {
        QTextCursor start; // at the start of the region's first line
        QTextCursor end;   // at the start of its last line
        // A brace or tag region keeps its closing line in view; an indentation region's last
        // line is the last line of its block, so it is hidden with the others.
        bool hidesEndLine = false;
        int startLine() const { return start.blockNumber() + 1; }
        int endLine() const { return end.blockNumber() + 1; }
        int lastHiddenLine() const { return hidesEndLine ? endLine() : endLine() - 1; }
    };
    using Span = std::pair<int, int>; // hidden lines, both included

    // The fold of a region; none when it would hide no line or lies outside the text.
    std::optional<Fold> foldFor(const FoldableRegion& region) const;

    QList<Span> hiddenSpans() const;
    void applyVisibility(const QList<Span>& before);
    void announce();

    QPointer<QTextDocument> m_document;
    FoldableRegions m_regions;
    QList<Fold> m_folds;
};
