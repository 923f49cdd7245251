/*
 * Shows a separate top-level Settings window of 500 by 400. It holds only a placeholder panel
 * captioned "Settings".
 */
#include "SettingsWindowPlaceholder.h"

#include "Views/Placeholders/PlaceholderPanel.h"

#include <QVBoxLayout>

SettingsWindowPlaceholder::SettingsWindowPlaceholder(AppState&, QWidget* parent)
    : QWidget(parent, Qt::Window) {
    setObjectName(QStringLiteral("settings"));
    setWindowTitle(QStringLiteral("Settings"));
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(
        new PlaceholderPanel(QStringLiteral("settingsContent"), QStringLiteral("Settings"), this));
    resize(500, 400);
}

void SettingsWindowPlaceholder::present() {
    show();
    // raise and activateWindow bring an already shown window to the front and give it focus.
    raise();
    activateWindow();
}
