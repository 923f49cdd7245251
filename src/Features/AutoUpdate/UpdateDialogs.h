#pragma once

#include <QString>
#include <QUrl>

class QWidget;

// What the user sees of a check they started. Tests replace it.
class UpdateDialogs {
public:
    virtual ~UpdateDialogs() = default;

    virtual void showUpToDate(const QString& currentVersion) = 0;
    // Offers to open `downloadPage` in the browser; nothing is downloaded by the editor.
    virtual void showUpdateAvailable(const QString& newVersion, const QString& currentVersion,
                                     const QUrl& downloadPage) = 0;
    virtual void showCheckFailed(const QString& reason) = 0;
};

// The real message boxes, parented to the active window.
class MessageBoxUpdateDialogs : public UpdateDialogs {
public:
    void showUpToDate(const QString& currentVersion) override;
    void showUpdateAvailable(const QString& newVersion, const QString& currentVersion,
                             const QUrl& downloadPage) override;
    void showCheckFailed(const QString& reason) override;
};
