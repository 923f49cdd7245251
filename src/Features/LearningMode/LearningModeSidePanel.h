#pragma once

#include "Models/LessonInfo.h"
#include "RunDiagnosis.h"

#include <QHash>
#include <QList>
#include <QProcessEnvironment>
#include <QWidget>
#include <functional>
#include <optional>

class CodeRunner;
class EnvRow;
class QVBoxLayout;

// The column beside the editor for a lesson snippet: the lesson and its page, the API
// keys the snippet needs, why the last run failed, the textbook range and tips, in
// English or Korean after the lesson's language.
class LearningModeSidePanel : public QWidget {
    Q_OBJECT
public:
    using UrlOpener = std::function<bool(const QUrl& url)>;
    using ClipboardWriter = std::function<void(const QString& text)>;
    using EnvironmentSource = std::function<QProcessEnvironment()>;

    static constexpr int panelWidth = 280;
    // A link can name tens of thousands of variables; the panel gives rows to the first of
    // them and counts the rest.
    static constexpr int maxKeyRows = 8;

    LearningModeSidePanel(const LessonInfo& lessonInfo, CodeRunner& runner, QWidget* parent = nullptr);

    const LessonInfo& lessonInfo() const { return m_lessonInfo; }
    // Shows another lesson; the key marks stay those of the last recheck.
    void setLessonInfo(const LessonInfo& lessonInfo);

    // For each required name, whether it was set at the last recheck.
    const QHash<QString, bool>& envCache() const { return m_envCache; }
    int refreshTick() const { return m_refreshTick; }
    // Reads the environment afresh; runs when the panel comes on screen and on Recheck.
    void recheckEnv();

    // The diagnosis on screen, if any.
    const std::optional<Diagnosis>& shownDiagnosis() const { return m_diagnosis; }

    // Seams: the lesson link's opener (QDesktopServices::openUrl), the clipboard, the environment.
    void setUrlOpener(UrlOpener opener);
    void setClipboardWriter(ClipboardWriter writer);
    void setEnvironmentSource(EnvironmentSource source);

protected:
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    bool isKo() const;
    void rebuild();
    void updateDiagnosis();
    QWidget* buildHeader();
    QWidget* buildRequiresSection();
    QWidget* buildDiagnosisSection(const Diagnosis& diagnosis);
    QWidget* buildRegionSection();
    QWidget* buildTipsSection();
    void copyText(const QString& text);

    LessonInfo m_lessonInfo;
    CodeRunner& m_runner;
    QHash<QString, bool> m_envCache;
    int m_refreshTick = 0;
    std::optional<Diagnosis> m_diagnosis;

    QVBoxLayout* m_layout;
    QList<EnvRow*> m_rows;
    QWidget* m_diagnosisHolder = nullptr; // divider and section, present only with a diagnosis
    int m_diagnosisIndex = 0;             // where the holder goes in the column

    UrlOpener m_urlOpener;
    ClipboardWriter m_clipboard;
    EnvironmentSource m_environment;
};
