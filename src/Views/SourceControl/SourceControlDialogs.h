#pragma once

#include <QList>
#include <QString>

class QWidget;

// A question asked before something that cannot be undone.
struct Confirmation {
    QString text;
    QString informativeText;
    QString confirmLabel; // the destructive choice; "Cancel" is the default
};

// A question with a few buttons of its own (merge, delete safely or by force, ...).
struct ConfirmationButton {
    enum class Role { normal, destructive, cancel };
    QString text;
    Role role = Role::normal;
};

struct ConfirmationRequest {
    QString title;   // plain text: names from outside are never read as markup
    QString message; // may be empty
    QList<ConfirmationButton> buttons;
    // The button Return presses; none: the cancel button, so Return never destroys anything.
    int defaultButton = -1;
};

// The modal questions, the clipboard and the trash of the source-control panel; tests
// replace them.
class SourceControlDialogs {
public:
    virtual ~SourceControlDialogs() = default;
    // True only when the user chose `confirmLabel`.
    virtual bool confirm(const Confirmation& confirmation, QWidget* parent) = 0;
    // The index of the chosen button. Escape and closing the window choose the cancel
    // button (-1 when there is none).
    virtual int ask(const ConfirmationRequest& request, QWidget* parent);
    // Replaces what the clipboard held with `text`.
    virtual void copyToClipboard(const QString& text) = 0;
    // Moves a file or folder to the desktop's trash; on failure, *error says why.
    virtual bool moveToTrash(const QString& path, QString* error);
    // Closes every question still open, each answered as by its cancel button (the
    // repository it was about is no longer the one open).
    virtual void closeQuestions();

protected:
    // A question shown from now until it is closed: closeQuestions() reaches it.
    static void track(QWidget* question);
};

// Message boxes and the system clipboard.
class SystemSourceControlDialogs : public SourceControlDialogs {
public:
    bool confirm(const Confirmation& confirmation, QWidget* parent) override;
    void copyToClipboard(const QString& text) override;

    static SystemSourceControlDialogs& shared();
};
