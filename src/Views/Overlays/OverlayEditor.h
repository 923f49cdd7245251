#pragma once

#include "Features/Find/FindSearch.h"

#include <QObject>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

struct MatchHighlights;

// What the overlays may do with the editor of the current document. Positions are the
// document's (a line break is one position, whatever its characters).
class OverlayEditor : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    struct Replacement {
        int start = 0;
        int end = 0;
        QString text;
    };

    // False while no document is shown (the welcome page).
    virtual bool hasDocument() const = 0;
    // The text as it is now, for a search to run over.
    virtual Find::Snapshot snapshot() const = 0;
    // Moves on with every change of the text or of the document shown.
    virtual quint64 revision() const = 0;

    // The selection as [start, end); the caret alone gives start == end.
    virtual std::pair<int, int> selection() const = 0;
    // Selects [start, end), opens the folds hiding it and puts its line in the middle.
    virtual void select(int start, int end) = 0;
    // Matches painted behind the text while shown; nullptr removes them. Call
    // highlightsChanged() after changing the ranges in place.
    virtual void setHighlights(std::shared_ptr<const MatchHighlights> highlights) = 0;
    virtual void highlightsChanged() = 0;
    // Replaces every range (sorted, none overlapping) by its text, as one undo step, the way
    // typing would: the document's content and modified mark follow, line breaks outside the
    // ranges stay as they were.
    virtual void replace(const std::vector<Replacement>& replacements) = 0;

    virtual int lineCount() const = 0;
    // Gives the editor the keyboard focus (nothing while no document is shown).
    virtual void focus() = 0;
    // Puts the caret at the start of 1-based `line`, opens folds, centres it and focuses the editor.
    virtual void goToLine(int line) = 0;

signals:
    // The text or the document shown changed: revision() moved on, earlier results are stale.
    void textChanged();
};
