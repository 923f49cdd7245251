#pragma once

#include "Core/Editor/Extended/AutoCompleteManager.h"
#include "Core/Editor/Extended/KelvoEditorContainer.h"
#include "Core/Editor/Extended/KelvoTextView.h"
#include "Core/Editor/Extended/MultiCursorManager.h"
#include "Core/Editor/Extended/SelectionManager.h"
#include "Core/Editor/LineBreakBridge.h"

#include <memory>

// A KelvoTextView whose owner links it to an extended container: the view's container is
// set, and the container's completion, cursors and selection commands serve the view.
struct LinkedTextView {
    LinkedTextView() {
        view->resize(700, 400);
        view->setEditorContainer(container.get());
        container->autoCompleteManager()->setTextView(view.get());
        container->multiCursorManager()->setTextView(view.get());
        container->selectionManager()->setTextView(view.get());
    }

    // Loads `text` (breaks as they are) outside the undo history.
    void load(const QString& text) { LineBreakBridge::load(*view->document(), text); }
    // The user's text of the view, and offsets into it of document positions.
    QString text() const { return LineBreakBridge::text(*view->document()); }
    int textPosition(int documentPosition) const {
        return int(LineBreakBridge::text(*view->document(), 0, documentPosition).size());
    }

    std::unique_ptr<KelvoEditorContainer> container = std::make_unique<KelvoEditorContainer>();
    std::unique_ptr<KelvoTextView> view = std::make_unique<KelvoTextView>();
};
