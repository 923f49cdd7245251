#pragma once

#include "Models/TextFormat.h"

#include <QString>
#include <optional>

// Hears the extended editor's edits and caret moves. Lines and columns count every line
// break (CR LF once) from 1; offsets are UTF-16 offsets into the user's text.
class KelvoEditorDelegate {
public:
    virtual ~KelvoEditorDelegate() = default;
    // The whole text, exactly as the user's file would hold it, after every change.
    virtual void textDidChange(const QString& text) = 0;
    virtual void cursorPositionChanged(int line, int column, int offset) = 0;
    // None when nothing is selected.
    virtual void selectionChanged(const std::optional<TextSelection>& selection) = 0;
};
