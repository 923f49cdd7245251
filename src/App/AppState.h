#pragma once

#include "App/FilePanels.h"
#include "Features/Formatter/TextTransformer.h"
#include "Models/Document.h"
#include "Models/Language.h"
#include "Models/LessonInfo.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QUrl>
#include <deque>
#include <functional>
#include <memory>
#include <optional>

class CodeRunner;
class OpenFilesOnDisk;
class GitService;
class UserDefaults;

enum class SearchMode { find, replace, project };
enum class BottomPanelTab { terminal, output, problems };
// What the Format menu and the toolbar can format a document as.
enum class FormatType { json, xml };
// Where the keyboard goes when an opened file's tab becomes current: into the document, or
// it stays where it was (a click in the Explorer leaves it there).
enum class OpenKeyboard { toDocument, staysWhereItWas };

// The one observable state of the application: open documents, recent files,
// panel flags, the project folder, the code runner and the git service, and the
// document operations the menus, toolbar and views ask for.
class AppState : public QObject {
    Q_OBJECT
public:
    // Created on first use, with the application's preferences and the real dialogs.
    static AppState& shared();
    // Own preferences file and picker seam (nullptr = the real Qt dialogs).
    explicit AppState(UserDefaults& defaults, FilePanels* panels = nullptr, QObject* parent = nullptr);
    ~AppState() override;

    // Documents in tab order and the current one.
    const QList<DocumentPtr>& documents() const { return m_documents; }
    int currentDocumentIndex() const { return m_currentDocumentIndex; }
    // The user's choice of a tab: a file still being read that comes in later leaves it.
    void setCurrentDocumentIndex(int index);
    // The document at the current index; nullptr when the index is outside the list.
    DocumentPtr currentDocument() const;

    // Recently opened or saved-as files, newest first, at most 10.
    QList<QUrl> recentFiles() const { return m_recentFiles; }
    void clearRecentFiles();

    bool showSidebar() const { return m_showSidebar; }
    void setShowSidebar(bool show);
    bool showBottomPanel() const { return m_showBottomPanel; }
    void setShowBottomPanel(bool show);
    bool showMinimap() const { return m_showMinimap; }
    void setShowMinimap(bool show);
    bool showSearch() const { return m_showSearch; }
    void setShowSearch(bool show);
    bool showQuickOpen() const { return m_showQuickOpen; }
    void setShowQuickOpen(bool show);
    bool showGoToLine() const { return m_showGoToLine; }
    void setShowGoToLine(bool show);
    bool showCloneDialog() const { return m_showCloneDialog; }
    void setShowCloneDialog(bool show);
    SearchMode searchMode() const { return m_searchMode; }
    void setSearchMode(SearchMode mode);
    std::optional<QUrl> currentProject() const { return m_currentProject; }
    void setCurrentProject(std::optional<QUrl> project);
    BottomPanelTab bottomPanelTab() const { return m_bottomPanelTab; }
    void setBottomPanelTab(BottomPanelTab tab);

    CodeRunner& codeRunner() { return *m_codeRunner; }
    GitService& git() { return *m_git; }
    // The pickers and the unsaved-changes question (the views' prompts use them too).
    FilePanels& filePanels() { return *m_panels; }

    // Document operations.
    void createNewTab();
    // Opens the file in a tab that becomes current, unless the user has typed into or chosen a
    // tab since it was asked for (a large file comes in later): then its tab is only added.
    void openFile(const QUrl& url, OpenKeyboard keyboard = OpenKeyboard::toDocument);
    // Whether the document that has just become current takes the keyboard (asked by the
    // views while the current document changes).
    bool currentDocumentTakesKeyboard() const { return m_currentTakesKeyboard; }
    void openSnippet(const QString& code, Language language, std::optional<LessonInfo> lessonInfo);
    // Close operations never ask; the views ask first (see UnsavedChangesPrompt).
    void closeTab(int index);
    void closeOtherTabs(int index);
    void closeAllTabs();
    void showOpenPanel(); // files and folders
    // Makes `folder` the project; a folder that cannot be read is refused with a notice.
    bool openProject(const QUrl& folder);
    void saveCurrentDocument();
    void saveCurrentDocumentAs();
    // Saves every titled document; what could not be saved is said in one message.
    void saveAllDocuments();
    // Saves the document (Save As for an untitled one): a large text is written beside the
    // window, the text as it is now, and `done` learns whether the file was written. A short
    // text is written at once, and `done` runs before this returns.
    void startSave(const DocumentPtr& document, std::function<void(bool)> done = {});
    // Save As: asks where, then saves there as startSave() does.
    void startSaveAs(const DocumentPtr& document, std::function<void(bool)> done = {});
    // Save and Save As of any open document, waited for (the window paints meanwhile, but
    // takes no input); true when the file was written. For the questions before closing.
    bool saveDocument(const DocumentPtr& document);
    bool saveDocumentAs(const DocumentPtr& document);
    // Whether the document's save is being written now.
    bool isSaving(const DocumentPtr& document) const;
    // Waits for the saves being written (quitting, closing), as saveDocument() waits.
    void waitForSaves();
    // Whether closing the document would lose text: it is modified, or the file its text
    // came from is gone from disk (looked at now), so the tab holds the only copy.
    bool hasUnsavedWork(const DocumentPtr& document);
    void formatCurrentDocument(FormatType type);
    void sortLines(bool ascending = true);
    // A text longer than this is sorted or transformed on a worker.
    static constexpr qsizetype asideLength = 256 * 1024;
    void transformText(TextTransform transform);
    void runCurrentFile();
    void runInTerminal();

    // Short names the views use.
    void newTab() { createNewTab(); }

signals:
    void documentsChanged();
    void currentDocumentIndexChanged();
    void currentDocumentChanged();
    void recentFilesChanged();
    void showSidebarChanged();
    void showBottomPanelChanged();
    void showMinimapChanged();
    void showSearchChanged();
    void showQuickOpenChanged();
    void showGoToLineChanged();
    void showCloneDialogChanged();
    void searchModeChanged();
    void currentProjectChanged();
    void bottomPanelTabChanged();
    // A save began or ended (isSaving).
    void savingChanged();

private:
    // A file being opened: read at once, or on a worker when it is large; shown in the
    // order asked once read.
    struct Opening;
    void showReadOpenings();
    void showOpened(Opening& opening);
    void appendDocument(const DocumentPtr& document, bool makeCurrent = true);
    void setDocuments(QList<DocumentPtr> documents, int currentIndex);
    // Counts the user's typing in the open documents (userTurns).
    void followTyping(const QList<DocumentPtr>& documents);
    void setRecentFiles(const QList<QUrl>& files);
    void addToRecentFiles(const QUrl& url);
    void loadRecentFiles();
    void saveRecentFiles();
    static void reportSaveFailure(const QString& fileName, const QString& error);
    // A save that ended: written, or not (`failure` says why, empty when the user stopped it).
    struct SaveOutcome {
        bool saved = false;
        QString fileName; // as the user knows it
        QString failure;
    };
    using SaveDone = std::function<void(const SaveOutcome&)>;
    struct Saving;
    struct SaveJob;
    // Saves `document` to `url` (`asNew`: Save As, which looks at no file there first):
    // the look at the file, a question when it changed, then the write; beside the window
    // for a large text.
    void save(const DocumentPtr& document, const QUrl& url, bool asNew, SaveDone done);
    void writeSaved(const std::shared_ptr<Saving>& saving);
    void endSave(const std::shared_ptr<Saving>& saving, const SaveOutcome& outcome);
    // Runs `done` with the outcome, and says a failure in the window.
    static SaveDone reportingFailure(std::function<void(bool)> done);
    // Waits (the window paints, takes no input) until `finished` holds.
    void waitUntil(const std::function<bool()>& finished);
    // How a whole-text command's new text is written: with the document's one break, or
    // with each break kept as the command left it.
    enum class Breaks { document, kept };
    // Replaces the current document's text by what `transform` makes of it; nothing when it
    // fails (nullopt) or changes nothing.
    // A text longer than `asideLength` is transformed on a worker from a snapshot, and the
    // result goes in only if the text is still that snapshot.
    // `done` runs once the command has ended (beside the window: when its result is back),
    // whether or not it changed the text.
    using Transform = std::function<std::optional<QString>(const QString&)>;
    void replaceCurrentContent(const Transform& transform, Breaks breaks, bool aside = false,
                               std::function<void()> done = {});
    int m_commandsAside = 0; // whole-text commands running on workers

    UserDefaults& m_defaults;
    std::unique_ptr<FilePanels> m_ownPanels;
    FilePanels* m_panels = nullptr;

    QList<DocumentPtr> m_documents;
    int m_currentDocumentIndex = 0;
    QList<QUrl> m_recentFiles;
    bool m_showSidebar = true;
    bool m_showBottomPanel = false;
    bool m_showMinimap = true;
    bool m_showSearch = false;
    bool m_showQuickOpen = false;
    bool m_showGoToLine = false;
    SearchMode m_searchMode = SearchMode::find;
    std::optional<QUrl> m_currentProject;
    CodeRunner* m_codeRunner = nullptr; // child objects
    BottomPanelTab m_bottomPanelTab = BottomPanelTab::terminal;
    GitService* m_git = nullptr;
    bool m_showCloneDialog = false;
    OpenFilesOnDisk* m_filesOnDisk = nullptr;
    std::deque<std::shared_ptr<Opening>> m_openings;
    // Moves the user made: typing into a document, choosing or making a tab.
    quint64 m_userTurns = 0;
    QHash<const Document*, QList<QMetaObject::Connection>> m_typing;
    bool m_currentTakesKeyboard = true;
    QHash<const Document*, std::shared_ptr<Saving>> m_saves;
};
