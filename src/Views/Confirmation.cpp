/*
 * Shows a ConfirmationRequest as a modal warning box and returns the chosen button's index, or
 * hands the request to the test answerer when one is set. Buttons are added in request order, so
 * an index into the request and one into the created buttons name the same button.
 */
#include "Confirmation.h"

#include <QMessageBox>
#include <QPushButton>

namespace Confirmation {

namespace {
Answerer& answerer() {
    static Answerer instance;
    return instance;
}

// The first cancel-role button wins; -1 when the request has none.
int cancelIndex(const ConfirmationRequest& request) {
    for (int i = 0; i < request.buttons.size(); ++i)
        if (request.buttons[i].role == ConfirmationButton::Role::cancel)
            return i;
    return -1;
}
} // namespace

void setAnswerer(Answerer a) {
    answerer() = std::move(a);
}

int ask(QWidget* parent, const ConfirmationRequest& request) {
    if (answerer())
        return answerer()(request);
    QMessageBox box(parent);
    box.setIcon(QMessageBox::Warning);
    box.setWindowTitle(QStringLiteral("KelvoStudio"));
    box.setTextFormat(Qt::PlainText);
    box.setText(request.title);
    if (!request.message.isEmpty())
        box.setInformativeText(request.message.toHtmlEscaped());
    QList<QPushButton*> buttons;
    for (const ConfirmationButton& b : request.buttons) {
        QString label = b.text;
        // A lone & would mark a mnemonic in the button text; doubling it shows the character as
        // written.
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        const auto role = b.role == ConfirmationButton::Role::cancel        ? QMessageBox::RejectRole
                          : b.role == ConfirmationButton::Role::destructive ? QMessageBox::DestructiveRole
                                                                            : QMessageBox::AcceptRole;
        QPushButton* button = box.addButton(label, role);
        button->setAutoDefault(false);
        buttons << button;
    }
    const int cancel = cancelIndex(request);
    // With no explicit default, Return falls to cancel; an index outside the buttons sets no
    // default at all.
    const int preferred = request.defaultButton >= 0 ? request.defaultButton : cancel;
    if (preferred >= 0 && preferred < buttons.size())
        box.setDefaultButton(buttons[preferred]);
    if (cancel >= 0)
        box.setEscapeButton(buttons[cancel]);
    box.exec();
    const int chosen = int(buttons.indexOf(qobject_cast<QPushButton*>(box.clickedButton())));
    // indexOf gives -1 when the clicked button is not one of those added, and that case falls back
    // to cancel.
    return chosen >= 0 ? chosen : cancel;
}

} // namespace Confirmation
