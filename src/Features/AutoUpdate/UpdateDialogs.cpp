/*
 * Shows the three outcomes of a user-started update check as modal message boxes with plain-text
 * labels, each blocking in exec until it is dismissed.
 */
#include "UpdateDialogs.h"

#include "PlainMessageBox.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMessageBox>
#include <QPushButton>

void MessageBoxUpdateDialogs::showUpToDate(const QString& currentVersion) {
    QMessageBox box(QApplication::activeWindow());
    preparePlainMessageBox(
        box, QMessageBox::Information, QStringLiteral("You\u2019re up to date!"),
        QStringLiteral("KelvoStudio %1 is currently the newest version available.").arg(currentVersion));
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}

void MessageBoxUpdateDialogs::showUpdateAvailable(const QString& newVersion, const QString& currentVersion,
                                                  const QUrl& downloadPage) {
    QMessageBox box(QApplication::activeWindow());
    // The multi-argument arg fills all three places in one pass, so a "%1" inside a version or an
    // address is not expanded again.
    preparePlainMessageBox(
        box, QMessageBox::Information, QStringLiteral("A new version of KelvoStudio is available!"),
        QStringLiteral("KelvoStudio %1 is now available \u2014 you have %2.\n\nGet it from:\n%3")
            .arg(newVersion, currentVersion, downloadPage.toDisplayString()));
    QPushButton* open = box.addButton(QStringLiteral("Open Download Page"), QMessageBox::AcceptRole);
    QPushButton* later = box.addButton(QStringLiteral("Later"), QMessageBox::RejectRole);
    // Return opens the page and Escape picks Later; only a click on the open button reaches the
    // browser.
    box.setDefaultButton(open);
    box.setEscapeButton(later);
    box.exec();
    if (box.clickedButton() == open)
        QDesktopServices::openUrl(downloadPage);
}

// The reason is shown as plain text below a fixed summary line, whatever characters it contains.
void MessageBoxUpdateDialogs::showCheckFailed(const QString& reason) {
    QMessageBox box(QApplication::activeWindow());
    preparePlainMessageBox(box, QMessageBox::Warning, QStringLiteral("The update check failed."), reason);
    box.setStandardButtons(QMessageBox::Ok);
    box.exec();
}
