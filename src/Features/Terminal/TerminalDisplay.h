#pragma once

#include "Features/Terminal/ANSIParser.h"

#include <QRgb>
#include <QString>

// What a terminal session writes to: its text view. The session only appends; the view
// keeps where the current command begins (right after the last thing appended).
class TerminalDisplay {
public:
    virtual ~TerminalDisplay() = default;

    // The session's own texts (banner, messages, lists) in one colour.
    virtual void appendText(const QString& text, QRgb color) = 0;
    // A command's coloured output.
    virtual void appendOutput(const AnsiText& output) = 0;
    // A line feed, the session's folder and " $ ".
    virtual void appendPrompt() = 0;
    virtual void clearText() = 0;
    // Puts `command` in place of the current command; where it begins stays.
    virtual void replaceCurrentCommand(const QString& command) = 0;
};
