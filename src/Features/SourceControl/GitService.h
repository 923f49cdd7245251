#pragma once

#include <QObject>
#include <QString>
#include <optional>

// The application's one git service. (Minimal interface; the full service replaces it.)
class GitService : public QObject {
    Q_OBJECT
public:
    explicit GitService(QObject* parent = nullptr);

    // Root folder of the open repository; none while no repository is open.
    std::optional<QString> repoURL() const { return m_repoURL; }

private:
    std::optional<QString> m_repoURL;
};
