/*
 * Builds a modal question from a ConfirmationRequest: a warning icon, a bold title, an optional
 * message and one button per requested button, left to right in request order. A click stores the
 * button's index in m_chosen, then rejects for a cancel-role button and accepts for any other.
 */
#include "ConfirmationDialog.h"

#include "Style/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>

namespace {

QLabel* plainLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return label;
}

} // namespace

ConfirmationDialog::ConfirmationDialog(const ConfirmationRequest& request, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("confirmationDialog"));
    setWindowTitle(QStringLiteral("KelvoStudio"));
    setModal(true);

    auto* icon = new QLabel(this);
    const int iconSize = style()->pixelMetric(QStyle::PM_MessageBoxIconSize, nullptr, this);
    icon->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning, nullptr, this).pixmap(iconSize));
    icon->setAlignment(Qt::AlignTop);
    auto* texts = new QVBoxLayout;
    texts->setSpacing(6);
    QLabel* title = plainLabel(request.title, this);
    title->setObjectName(QStringLiteral("confirmationTitle"));
    title->setFont(Fonts::system(13, QFont::DemiBold));
    texts->addWidget(title);
    if (!request.message.isEmpty())
        texts->addWidget(plainLabel(request.message, this));
    texts->addStretch(1);
    auto* top = new QHBoxLayout;
    top->setSpacing(12);
    top->addWidget(icon, 0, Qt::AlignTop);
    top->addLayout(texts, 1);

    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    for (int i = 0; i < request.buttons.size(); ++i) {
        const ConfirmationButton& b = request.buttons[i];
        QString label = b.text;
        // Ampersands are doubled so a text such as "Save & Close" shows the & instead of turning
        // the next letter into a mnemonic.
        label.replace(QLatin1Char('&'), QStringLiteral("&&"));
        auto* button = new QPushButton(label, this);
        button->setAutoDefault(false);
        // Only the first cancel-role button is recorded; it is the fallback for the default and
        // for Escape.
        if (b.role == ConfirmationButton::Role::cancel && m_cancel < 0)
            m_cancel = i;
        connect(button, &QPushButton::clicked, this,
                [this, i, cancel = b.role == ConfirmationButton::Role::cancel] {
                    m_chosen = i;
                    if (cancel)
                        reject();
                    else
                        accept();
                });
        row->addWidget(button);
        m_buttons.append(button);
    }
    // Return presses the default, else the cancel button: it never destroys anything unasked.
    const int preferred = request.defaultButton >= 0 ? request.defaultButton : m_cancel;
    // An index outside the buttons sets no default. For example, defaultButton 5 with 3 buttons
    // does nothing, as does a request with no default and no cancel button.
    if (preferred >= 0 && preferred < m_buttons.size()) {
        m_buttons[preferred]->setDefault(true);
        m_buttons[preferred]->setFocus();
    }
    m_chosen = m_cancel; // Escape and the window's close button answer Cancel
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 12);
    layout->setSpacing(16);
    layout->addLayout(top);
    layout->addLayout(row);
    setMinimumWidth(360);
}
