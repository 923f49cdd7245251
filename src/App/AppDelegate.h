#pragma once

#include "App/RunQuestion.h"
#include "App/SnippetLink.h"

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <variant>

class AppState;
class QWidget;
class SingleInstance;

// Receives what the desktop hands the application: the end of launching, files, folders and
// kelvoedit: links given as arguments (also those a second launch passes on), and the
// questions about quitting. It acts only through the application state.
class AppDelegate : public QObject {
    Q_OBJECT
public:
    // Before any window: when another instance of this user runs, hands `arguments` (as given on
    // the command line) to it and returns true; the caller then exits with status 0.
    static bool handOverToRunningInstance(const QStringList& arguments);
    static bool handOverToRunningInstance(const QStringList& arguments, const QString& serverPath);

    explicit AppDelegate(AppState& state, QObject* parent = nullptr);
    ~AppDelegate() override;

    // Launch finished: applies the theme's light or dark appearance, starts taking hand-overs
    // from later launches, and opens the launch arguments.
    void applicationDidFinishLaunching(const QStringList& arguments);
    // Opens a batch of arguments in order; relative paths are taken from `workingDirectory`
    // (the current directory when empty).
    void open(const QStringList& arguments, const QString& workingDirectory = {});
    // How to show and raise the main window (set by the application entry).
    void setMainWindowActivator(std::function<void()> activator);

    // Quitting saves nothing and asks nothing.
    void applicationWillTerminate() {}
    // Closing the main window quits (after the unsaved-work questions): nothing on this desktop
    // would bring a windowless application back.
    static bool applicationShouldTerminateAfterLastWindowClosed() { return true; }
    static bool applicationSupportsSecureRestorableState() { return true; }

    // --- What one argument names ---
    struct SnippetLinkTarget {
        QString rawLink;
    };
    struct FolderTarget {
        QUrl url;
    };
    struct FileTarget {
        QUrl url;
    };
    using Target = std::variant<SnippetLinkTarget, FolderTarget, FileTarget>;
    // A kelvoedit: link; else a folder when the file system says so; else a file. Accepts paths
    // (relative to `workingDirectory`) and file: URLs, as the desktop entry's %U gives them.
    static Target targetOf(const QString& argument, const QString& workingDirectory);

    // --- Seams ---
    // Asks the user before a link's snippet runs; true only for "Run". The default shows the
    // question (RunQuestionDialog), whose default button is "Cancel".
    using RunConfirmation = std::function<bool(const RunQuestion::Prompt& prompt)>;
    void setRunConfirmation(RunConfirmation confirmation);
    // Applies the current theme's light or dark appearance (ThemeManager when it is built in).
    void setThemeAppearanceHook(std::function<void()> hook);
    // Where launches meet (tests use their own path).
    void setSingleInstanceServerPath(const QString& path);
    bool isTakingHandOvers() const;

    // How long after its snippet opens a requested run is offered.
    static constexpr int runDelayMs = 150;

private:
    struct PendingRun {
        QUuid documentId;
        RunQuestion::Prompt prompt;
    };

    void handleSnippetLink(const QString& rawLink);
    void openSnippet(const SnippetLink::Request& request);
    void queueRun(PendingRun run);
    void offerPendingRuns();
    int indexOfOpenDocument(const QUuid& id) const;
    void activateMainWindow();
    void applyThemeAppearance();

    AppState& m_state;
    std::function<void()> m_activator;
    RunConfirmation m_runConfirmation;
    std::function<void()> m_themeAppearanceHook;
    QString m_serverPath;
    SingleInstance* m_singleInstance = nullptr;
    QList<PendingRun> m_pendingRuns;
    bool m_askingToRun = false;
};
