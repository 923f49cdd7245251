/*
 * Shows GitService's last error as one red line with a dismiss button. sync runs once on
 * construction and again on every lastErrorChanged, setting the headline, the full tooltip and the
 * visibility.
 */
#include "ErrorLine.h"

#include "ElidedLabel.h"
#include "PanelStyle.h"

#include "Features/SourceControl/GitService.h"
#include "Features/SourceControl/SourceControlRules.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QAbstractButton>
#include <QHBoxLayout>

ErrorLine::ErrorLine(GitService& git, QWidget* parent) : QWidget(parent), m_git(git) {
    setObjectName(QStringLiteral("errorLine"));
    m_message = new ElidedLabel(Qt::ElideRight, this);
    m_message->setObjectName(QStringLiteral("errorMessage"));
    m_message->setFont(Fonts::system(10));
    m_message->setTextColor(SystemColors::color(SystemColor::red));
    // Ignored horizontally, so a long message never widens the layout; it is cut to the space
    // given instead.
    m_message->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    m_dismiss = PanelStyle::iconButton(QStringLiteral("xmark.circle.fill"), QStringLiteral("Dismiss"), this,
                                       SystemColors::secondary);
    m_dismiss->setObjectName(QStringLiteral("dismissError"));
    // Clearing goes through the service rather than hiding the line, and the resulting
    // lastErrorChanged hides it through sync.
    connect(m_dismiss, &QAbstractButton::clicked, this, [this] { m_git.setLastError(std::nullopt); });

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(m_message, 1);
    layout->addWidget(m_dismiss);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

    connect(&m_git, &GitService::lastErrorChanged, this, &ErrorLine::sync);
    sync();
}

void ErrorLine::sync() {
    // No error gives an empty text, which hides the line below.
    const QString text = m_git.lastError().value_or(QString());
    // git's first lines are often progress; the line names the cause, the tooltip holds it all.
    m_message->setText(SourceControlRules::errorHeadline(text));
    m_message->setToolTip(plainToolTip(text));
    setVisible(!text.isEmpty());
}
