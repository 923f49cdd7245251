#pragma once

#include <QString>
#include <optional>

// What most likely went wrong in a failed run, read from its standard error.
struct Diagnosis {
    QString title;
    QString explanation;
    std::optional<QString> hint; // a shell command the learner can copy (missing module only)

    friend bool operator==(const Diagnosis&, const Diagnosis&) = default;
};

namespace RunDiagnosis {

// The first of six fixed rules that matches `standardError`; none for empty text or no match.
std::optional<Diagnosis> diagnose(const QString& standardError, bool korean);

// A diagnosis only for a run that has ended with a non-zero status.
std::optional<Diagnosis> diagnoseRun(const QString& standardError, std::optional<int> exitCode, bool korean);

} // namespace RunDiagnosis
