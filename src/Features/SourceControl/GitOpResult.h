#pragma once

#include <QString>
#include <functional>

// The outcome of a git operation that changes the repository: success, or failure
// with a message for the user.
class GitOpResult {
public:
    static GitOpResult success() { return GitOpResult(true, {}); }
    static GitOpResult failure(const QString& message) { return GitOpResult(false, message); }

    bool isSuccess() const { return m_success; }
    bool isFailure() const { return !m_success; }
    // Empty for success.
    const QString& message() const { return m_message; }

    bool operator==(const GitOpResult&) const = default;

private:
    GitOpResult(bool success, const QString& message) : m_success(success), m_message(message) {}
    bool m_success;
    QString m_message;
};

using GitCompletion = std::function<void(const GitOpResult&)>;
