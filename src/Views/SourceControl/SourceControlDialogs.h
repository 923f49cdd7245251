#pragma once

#include <QString>

class QWidget;

// A question asked before something that cannot be undone.
struct Confirmation {
    QString text;
    QString informativeText;
    QString confirmLabel; // the destructive choice; "Cancel" is the default
};

// The modal questions and the clipboard of the source-control panel; tests replace them.
class SourceControlDialogs {
public:
    virtual ~SourceControlDialogs() = default;
    // True only when the user chose `confirmLabel`.
    virtual bool confirm(const Confirmation& confirmation, QWidget* parent) = 0;
    // Replaces what the clipboard held with `text`.
    virtual void copyToClipboard(const QString& text) = 0;
};

// Message boxes and the system clipboard.
class SystemSourceControlDialogs : public SourceControlDialogs {
public:
    bool confirm(const Confirmation& confirmation, QWidget* parent) override;
    void copyToClipboard(const QString& text) override;

    static SystemSourceControlDialogs& shared();
};
