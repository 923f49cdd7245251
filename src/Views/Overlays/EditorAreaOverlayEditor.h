#pragma once

#include "OverlayEditor.h"

#include <QPointer>

class AppState;
class EditorArea;
class EditorBuffer;
class EditorContainerView;

// The overlays' way into the editor area's editor, whichever document it shows.
class EditorAreaOverlayEditor : public OverlayEditor {
    Q_OBJECT
public:
    EditorAreaOverlayEditor(AppState& state, EditorArea& area, QObject* parent = nullptr);

    bool hasDocument() const override;
    Find::Snapshot snapshot() const override;
    quint64 revision() const override { return m_revision; }
    std::pair<int, int> selection() const override;
    void select(int start, int end) override;
    void setHighlights(std::shared_ptr<const MatchHighlights> highlights) override;
    void highlightsChanged() override;
    void replace(const std::vector<Replacement>& replacements) override;
    int lineCount() const override;
    void focus() override;
    void goToLine(int line) override;

private:
    EditorContainerView* container() const;
    EditorBuffer* buffer() const;
    // The buffer (or its container) with all its text in: finding and going to lines speak
    // of positions in the whole text.
    EditorBuffer* loadedBuffer() const;
    EditorContainerView* loadedContainer() const;
    // Follows the buffer the editor shows now.
    void follow();
    void openFoldsAt(int position);

    EditorArea& m_area;
    QPointer<EditorBuffer> m_buffer;
    QMetaObject::Connection m_edits;
    QMetaObject::Connection m_swaps;
    quint64 m_revision = 0;
    std::shared_ptr<const MatchHighlights> m_highlights;
};
