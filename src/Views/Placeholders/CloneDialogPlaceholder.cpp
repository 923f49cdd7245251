#include "CloneDialogPlaceholder.h"

#include "Style/Fonts.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CloneDialogPlaceholder::CloneDialogPlaceholder(BoolBinding isPresented, GitService&, QWidget* parent)
    : QWidget(parent), m_isPresented(std::move(isPresented)) {
    setObjectName(QStringLiteral("cloneDialogPlaceholder"));
    auto* title = new QLabel(QStringLiteral("Clone Repository"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Fonts::font(TextStyle::headline));
    auto* cancel = new QPushButton(QStringLiteral("Cancel"), this);
    cancel->setObjectName(QStringLiteral("cloneCancel"));
    // Cancel only writes false through the binding. Dismissing the sheet is left to whoever holds
    // the flag.
    connect(cancel, &QPushButton::clicked, this, [this] { m_isPresented.set(false); });

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cancel);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(title);
    layout->addStretch(1);
    layout->addLayout(buttons);
    // A floor on the size keeps the stretch-filled layout from collapsing into a tiny sheet.
    setMinimumSize(480, 200);
}
