#pragma once

#include <QList>
#include <QString>
#include <functional>

class QWidget;

// A question with a few buttons, asked before something that cannot be undone.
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

namespace Confirmation {

// The index of the chosen button. Escape and closing the window choose the cancel
// button (-1 when there is none).
int ask(QWidget* parent, const ConfirmationRequest& request);

// Tests answer in place of the user; an empty answerer brings the real dialog back.
using Answerer = std::function<int(const ConfirmationRequest&)>;
void setAnswerer(Answerer answerer);

} // namespace Confirmation
