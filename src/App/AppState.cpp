#include "AppState.h"

#include "Features/Formatter/JSONFormatter.h"
#include "Features/Formatter/XMLFormatter.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"
#include "Features/Runner/CodeRunner.h"
#include "Features/SourceControl/GitService.h"
#include "Models/TextStatistics.h"
#include "Services/BackgroundWork.h"
#include "Services/Console.h"
#include "Services/NotificationHub.h"
#include "Services/PathUtilities.h"
#include "Services/TextFiles.h"
#include "Services/TextUtilities.h"
#include "Services/UserDefaults.h"
#include "Services/UserNotices.h"

#include <QCursor>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QJsonArray>
#include <QJsonDocument>
#include <QPointer>
#include <QThreadPool>
#include <QTimer>
#include <unistd.h>

struct AppState::Opening {
    explicit Opening(QUrl url) : url(std::move(url)) {}
    const QUrl url;
    bool read = false;
    std::optional<DocumentFiles::Loaded> file;
    QString error;
};

namespace {

const QString recentFilesKey = QStringLiteral("recentFiles");
constexpr int maxRecentFiles = 10;
constexpr int focusEditorDelayMs = 50;

// The stored form of a URL: its absolute, fully percent-encoded text.
QString absoluteString(const QUrl& url) {
    return url.toString(QUrl::FullyEncoded);
}

// The platform encoder's compact form: a JSON array of strings with "/" written as "\/".
QByteArray encodeURLList(const QList<QUrl>& urls) {
    QJsonArray array;
    for (const QUrl& url : urls)
        array.append(absoluteString(url));
    QByteArray json = QJsonDocument(array).toJson(QJsonDocument::Compact);
    json.replace("/", "\\/");
    return json;
}

// Any JSON array of URL strings; nothing when the data is not one.
std::optional<QList<QUrl>> decodeURLList(const QByteArray& data) {
    QJsonParseError parseError;
    const QJsonDocument document = QJsonDocument::fromJson(data, &parseError);
    if (parseError.error != QJsonParseError::NoError || !document.isArray())
        return std::nullopt;
    QList<QUrl> urls;
    for (const QJsonValue& value : document.array()) {
        if (!value.isString())
            return std::nullopt;
        const QUrl url(value.toString(), QUrl::StrictMode);
        if (!url.isValid() || url.isEmpty() || url.isRelative())
            return std::nullopt;
        urls.append(url);
    }
    return urls;
}

// Setters emit only on a real change.
template <typename T> bool assign(T& member, const T& value) {
    if (member == value)
        return false;
    member = value;
    return true;
}

} // namespace

AppState& AppState::shared() {
    // Never destroyed: views and the application delegate may reach it until the process ends.
    static AppState* instance = new AppState(UserDefaults::standard());
    return *instance;
}

AppState::AppState(UserDefaults& defaults, FilePanels* panels, QObject* parent)
    : QObject(parent), m_defaults(defaults) {
    if (panels) {
        m_panels = panels;
    } else {
        m_ownPanels = std::make_unique<DialogFilePanels>();
        m_panels = m_ownPanels.get();
    }
    m_codeRunner = new CodeRunner(this);
    m_git = new GitService(this);
    m_git->setTrustSettings(&m_defaults);
    // Files open in tabs that change on disk (another program, the git panel) are looked at.
    m_filesOnDisk = new OpenFilesOnDisk(this);
    // The panel's own discard, switch or stash is named as what changed a file.
    connect(m_git, &GitService::workTreeWritten, this, [this](const QStringList& arguments) {
        const QString cause = OpenFilesOnDisk::causeOfGitCommand(arguments);
        if (!cause.isEmpty() && m_git->repoURL())
            m_filesOnDisk->changedBy(*m_git->repoURL(), cause);
    });
    // A clone becomes the project, as Open Folder makes one: the file tree, the panel and
    // the status bar then all show it.
    connect(m_git, &GitService::cloned, this,
            [this](const QString& folder) { openProject(QUrl::fromLocalFile(folder)); });
    loadRecentFiles();
}

AppState::~AppState() = default;

// MARK: - Documents

void AppState::setCurrentDocumentIndex(int index) {
    if (index == m_currentDocumentIndex)
        return;
    m_currentDocumentIndex = index;
    emit currentDocumentIndexChanged();
    emit currentDocumentChanged();
}

DocumentPtr AppState::currentDocument() const {
    if (m_currentDocumentIndex < 0 || m_currentDocumentIndex >= m_documents.size())
        return nullptr;
    return m_documents[m_currentDocumentIndex];
}

void AppState::setDocuments(QList<DocumentPtr> documents, int currentIndex) {
    const DocumentPtr before = currentDocument();
    const bool indexChanged = currentIndex != m_currentDocumentIndex;
    m_documents = std::move(documents);
    m_currentDocumentIndex = currentIndex;
    m_filesOnDisk->setDocuments(m_documents);
    emit documentsChanged();
    if (indexChanged)
        emit currentDocumentIndexChanged();
    if (currentDocument() != before)
        emit currentDocumentChanged();
}

void AppState::appendDocument(const DocumentPtr& document) {
    QList<DocumentPtr> documents = m_documents;
    documents.append(document);
    const int index = int(documents.size()) - 1;
    setDocuments(std::move(documents), index);
}

void AppState::createNewTab() {
    appendDocument(std::make_shared<Document>());
}

void AppState::openSnippet(const QString& code, Language language, std::optional<LessonInfo> lessonInfo) {
    appendDocument(std::make_shared<Document>(code, QUrl(), language, std::move(lessonInfo)));
    QTimer::singleShot(focusEditorDelayMs, this,
                       [] { NotificationHub::shared().post(NotificationName::focusEditor); });
}

void AppState::openFile(const QUrl& url) {
    SystemLog::log(QStringLiteral("📂 openFile called with: ") + absoluteString(url));
    SystemLog::log(QStringLiteral("  📄 Extension: ") + PathUtilities::pathExtension(url.path()));

    for (int i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i]->fileURL() == url) {
            SystemLog::log(QStringLiteral("  ♻️ File already open at index ") + QString::number(i));
            setCurrentDocumentIndex(i);
            return;
        }
    }

    for (const auto& opening : m_openings) {
        if (opening->url == url)
            return; // being read: shown when it is
    }
    auto opening = std::make_shared<Opening>(url);
    if (!DocumentFiles::readsInBackground(url)) {
        opening->file = DocumentFiles::read(url, &opening->error);
        opening->read = true;
        if (m_openings.empty()) {
            showOpened(*opening);
            return;
        }
        // After the files asked for before it, still being read.
        m_openings.push_back(std::move(opening));
        return;
    }
    m_openings.push_back(opening);
    QPointer<AppState> self(this);
    QThreadPool::globalInstance()->start([self, opening] {
        QString error;
        std::optional<DocumentFiles::Loaded> file = DocumentFiles::read(opening->url, &error);
        BackgroundWork::toMainThread([self, opening, file = std::move(file), error]() mutable {
            opening->file = std::move(file);
            opening->error = error;
            opening->read = true;
            if (self)
                self->showReadOpenings();
        });
    });
}

void AppState::showReadOpenings() {
    while (!m_openings.empty() && m_openings.front()->read) {
        const std::shared_ptr<Opening> opening = m_openings.front();
        m_openings.pop_front();
        showOpened(*opening);
    }
}

void AppState::showOpened(Opening& opening) {
    const QUrl& url = opening.url;
    if (!opening.file) {
        SystemLog::log(QStringLiteral("  ❌ Error opening file: ") + opening.error);
        UserNotices::shared().post(QStringLiteral("The file couldn’t be opened."), opening.error);
        return;
    }
    for (int i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i]->fileURL() == url) { // saved under this name while it was read
            setCurrentDocumentIndex(i);
            return;
        }
    }
    std::optional<DocumentFiles::Loaded> file = std::move(opening.file);
    opening.file.reset();
    auto document = std::make_shared<Document>(file->text, url);
    // Shown only: the text keeps every break it has.
    if (const auto ending = TextStatistics::firstLineEnding(file->text))
        document->setLineEnding(*ending);
    document->setDiskState(file->stamp, file->digest);
    file.reset();
    SystemLog::log(QStringLiteral("  ✅ Document created with language: ") +
                   Languages::caseName(document->language()));
    appendDocument(document);
    addToRecentFiles(url);
}

void AppState::closeTab(int index) {
    if (index < 0 || index >= m_documents.size())
        return;
    QList<DocumentPtr> documents = m_documents;
    documents.removeAt(index);
    int current = m_currentDocumentIndex;
    if (current >= documents.size())
        current = std::max(0, int(documents.size()) - 1);
    setDocuments(std::move(documents), current);
}

void AppState::closeOtherTabs(int index) {
    if (index < 0 || index >= m_documents.size())
        return;
    setDocuments({m_documents[index]}, 0);
}

void AppState::closeAllTabs() {
    setDocuments({}, 0);
}

void AppState::showOpenPanel() {
    const QList<QUrl> chosen = m_panels->chooseFilesAndFolders();
    for (const QUrl& url : chosen) {
        // Ask the file system: a folder becomes the project, anything else is opened.
        if (url.isLocalFile() && PathUtilities::isFolder(PathUtilities::nativePath(url)))
            openProject(url);
        else
            openFile(url);
    }
}

bool AppState::openProject(const QUrl& folder) {
    // Asked by the folder's real bytes: its text form may name another folder, or none.
    const QByteArray native =
        PathUtilities::namesLocalFile(folder) ? PathUtilities::nativePath(folder) : QByteArray();
    const bool isFolder = PathUtilities::isFolder(native);
    // The file tree and project search list and read the folder: one they cannot enter is no project.
    if (!isFolder || ::access(native.constData(), R_OK | X_OK) != 0) {
        const QString reason =
            QStringLiteral("The folder “%1” can’t be opened as a project: %2")
                .arg(folder.isLocalFile() ? folder.toLocalFile() : folder.toDisplayString(),
                     !isFolder ? QStringLiteral("it is not a folder.")
                               : QStringLiteral("you don’t have permission to read it."));
        SystemLog::log(QStringLiteral("  ❌ Error opening folder: ") + reason);
        UserNotices::shared().post(QStringLiteral("The folder couldn’t be opened."), reason);
        return false;
    }
    setCurrentProject(folder);
    return true;
}

// MARK: - Saving

bool AppState::saveDocument(const DocumentPtr& document) {
    if (!document)
        return false;
    if (document->fileURL().isEmpty())
        return saveDocumentAs(document);
    if (!mayOverwrite(document) || !writeDocument(document, document->fileURL()))
        return false;
    document->setIsModified(false);
    return true;
}

bool AppState::writeDocument(const DocumentPtr& document, const QUrl& url) {
    QString error;
    const QByteArray bytes = document->content().toUtf8();
    const std::optional<DiskStamp> stamp = DocumentFiles::write(url, bytes, &error);
    if (!stamp) {
        // Named as the user chose it: for Save As that is the new name, not the document's.
        reportSaveFailure(url.isLocalFile() ? PathUtilities::lastPathComponent(url.toLocalFile())
                                            : url.toDisplayString(),
                          error);
        return false;
    }
    // Our own write is what the file is now: its notification changes nothing.
    document->setDiskState(*stamp, TextFiles::digest(bytes));
    document->setChangedOnDisk(false);
    document->setDeletedOnDisk(false);
    document->setLinkedOnDisk({});
    document->setDiskChangedBy({});
    return true;
}

bool AppState::mayOverwrite(const DocumentPtr& document) {
    const OpenFilesOnDisk::SaveCheck check = m_filesOnDisk->beforeSaving(document);
    switch (check.kind) {
    case OpenFilesOnDisk::SaveCheck::Kind::clear:
        return true;
    case OpenFilesOnDisk::SaveCheck::Kind::changed:
        return m_panels->askToOverwriteChangedFile(document->displayName(), check.changedBy);
    case OpenFilesOnDisk::SaveCheck::Kind::linked:
        return m_panels->askToWriteThroughLink(document->displayName(), check.linkTarget);
    }
    return false;
}

bool AppState::hasUnsavedWork(const DocumentPtr& document) {
    return document && (document->isModified() || m_filesOnDisk->fileIsGone(document));
}

void AppState::reportSaveFailure(const QString& fileName, const QString& error) {
    Console::print(QStringLiteral("Error saving: ") + error);
    UserNotices::shared().post(QStringLiteral("“%1” couldn’t be saved.").arg(fileName), error);
}

bool AppState::saveDocumentAs(const DocumentPtr& document) {
    if (!document)
        return false;
    const std::optional<QUrl> url = m_panels->chooseSaveLocation();
    if (!url || url->isEmpty())
        return false;
    if (!writeDocument(document, *url))
        return false;
    document->setFileURL(*url);
    document->setIsModified(false);
    m_filesOnDisk->setDocuments(m_documents);
    addToRecentFiles(*url);
    return true;
}

void AppState::saveCurrentDocument() {
    saveDocument(currentDocument());
}

void AppState::saveCurrentDocumentAs() {
    saveDocumentAs(currentDocument());
}

void AppState::saveAllDocuments() {
    // Untitled documents are skipped: Save All never shows a panel.
    const QList<DocumentPtr> documents = m_documents;
    for (const DocumentPtr& document : documents) {
        if (!document->fileURL().isEmpty())
            saveDocument(document);
    }
}

// MARK: - Whole-text commands

namespace {

// The text a whole-text command leaves, with the breaks it is written with; none when the
// command failed or left the text as it was (its breaks read alike).
std::optional<QString> commandResult(const QString& before, const std::optional<QString>& after,
                                     bool documentBreaks, LineEnding ending) {
    if (!after || LineEndings::convertBreaks(*after, LineEnding::lf) ==
                      LineEndings::convertBreaks(before, LineEnding::lf))
        return std::nullopt;
    // A formatter's or a sort's new lines take the breaks the status bar shows, so a CR LF
    // file does not become a mix; a case change keeps each break as it was.
    return documentBreaks ? LineEndings::convertBreaks(*after, ending) : *after;
}

} // namespace

void AppState::replaceCurrentContent(const Transform& transform, Breaks breaks, bool aside) {
    const DocumentPtr document = currentDocument();
    if (!document)
        return;
    const QString before = document->content();
    const bool documentBreaks = breaks == Breaks::document;
    const LineEnding ending = document->lineEnding();
    if (!aside || before.size() <= asideLength) {
        // A command that failed, or left the text as it was, changes neither the bytes nor
        // the modified mark.
        if (const std::optional<QString> result =
                commandResult(before, transform(before), documentBreaks, ending))
            document->setContent(*result);
        return;
    }
    // A long text: the new text is made beside the window from a snapshot (which the
    // worker shares, not copies); the pointer shows it is working meanwhile.
    if (m_commandsAside++ == 0)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const std::weak_ptr<Document> target = document;
    const QPointer<AppState> self(this);
    QThreadPool::globalInstance()->start([self, target, before, transform, documentBreaks, ending] {
        auto result = std::make_shared<std::optional<QString>>(
            commandResult(before, transform(before), documentBreaks, ending));
        BackgroundWork::toMainThread([self, target, before, result] {
            if (!self)
                return;
            if (--self->m_commandsAside == 0)
                QGuiApplication::restoreOverrideCursor();
            const DocumentPtr document = target.lock();
            if (!document || !*result)
                return;
            // Typed into meanwhile: the result is of a text that is gone, and is dropped.
            if (document->content() != before) {
                UserNotices::shared().post(QStringLiteral("The text changed while the command ran."),
                                           QStringLiteral("Nothing was changed: run the command again."));
                return;
            }
            document->setContent(**result);
        });
    });
}

void AppState::formatCurrentDocument(FormatType type) {
    QString error;
    replaceCurrentContent(
        [type, &error](const QString& text) -> std::optional<QString> {
            QString formatted = type == FormatType::json ? JSONFormatter::format(text, 2, &error)
                                                         : XMLFormatter::format(text, 2, &error);
            if (!error.isEmpty())
                return std::nullopt;
            return formatted;
        },
        Breaks::document);
    // The text stays as it was; the user learns why.
    if (!error.isEmpty())
        UserNotices::shared().post(type == FormatType::json
                                       ? QStringLiteral("The JSON couldn’t be formatted.")
                                       : QStringLiteral("The XML couldn’t be formatted."),
                                   error);
}

void AppState::sortLines(bool ascending) {
    replaceCurrentContent(
        [ascending](const QString& text) { return TextTransformer::sortLines(text, ascending); },
        Breaks::document, true);
}

void AppState::transformText(TextTransform transform) {
    replaceCurrentContent(
        [transform](const QString& text) { return TextTransformer::apply(transform, text); }, Breaks::kept,
        true);
}

// MARK: - Running

void AppState::runCurrentFile() {
    const DocumentPtr document = currentDocument();
    if (!document)
        return;
    setShowBottomPanel(true);
    setBottomPanelTab(BottomPanelTab::output);
    // A run in progress keeps its output; the runner refuses the second run and says so.
    if (m_codeRunner->isRunning()) {
        m_codeRunner->run(document->fileURL(), [](bool) {});
        return;
    }

    if (!document->fileURL().isEmpty()) {
        // What runs is what the user sees: unsaved edits are saved first, as Save does.
        if (document->isModified() && !saveDocument(document))
            return;
        NotificationHub::shared().post(NotificationName::clearOutput);
        m_codeRunner->run(document->fileURL(), [](bool) {});
        return;
    }
    NotificationHub::shared().post(NotificationName::clearOutput);
    const Language language = document->language();
    if (Languages::canRunUnsavedText(language)) {
        m_codeRunner->runCode(document->content(), language, [](bool) {});
        return;
    }
    const QString message = QStringLiteral("Error: language '") + Languages::displayName(language) +
                            QStringLiteral("' is not runnable.");
    m_codeRunner->setOutput(message);
    NotificationHub::shared().post(NotificationName::codeOutput, message);
}

void AppState::runInTerminal() {
    setShowBottomPanel(true);
}

// MARK: - Recent files

void AppState::setRecentFiles(const QList<QUrl>& files) {
    if (files == m_recentFiles)
        return;
    m_recentFiles = files;
    emit recentFilesChanged();
}

void AppState::addToRecentFiles(const QUrl& url) {
    QList<QUrl> files = m_recentFiles;
    files.removeAll(url);
    files.prepend(url);
    if (files.size() > maxRecentFiles)
        files.resize(maxRecentFiles);
    setRecentFiles(files);
    saveRecentFiles();
}

void AppState::clearRecentFiles() {
    setRecentFiles({});
    saveRecentFiles();
}

void AppState::saveRecentFiles() {
    m_defaults.setData(recentFilesKey, encodeURLList(m_recentFiles));
}

void AppState::loadRecentFiles() {
    if (!m_defaults.contains(recentFilesKey))
        return;
    // Reading never writes back: an undecodable value or a vanished file stays stored
    // until the list next changes.
    const std::optional<QList<QUrl>> stored = decodeURLList(m_defaults.data(recentFilesKey));
    if (!stored)
        return;
    QList<QUrl> existing;
    for (const QUrl& url : *stored) {
        // A list written by hand may be longer than the editor keeps, or name a file twice.
        if (existing.size() == maxRecentFiles)
            break;
        // "file://server/notes.txt" names a file on another machine, not the local path.
        if (!PathUtilities::namesLocalFile(url))
            continue;
        QUrl local = url;
        local.setHost(QString()); // "file://localhost/x" is "file:///x" (RFC 8089)
        if (existing.contains(local))
            continue;
        // "file:notes.txt" names no file of its own: it would be looked up in the current folder.
        const QByteArray path = PathUtilities::nativePath(local);
        if (path.startsWith('/') && ::access(path.constData(), F_OK) == 0)
            existing.append(local);
    }
    setRecentFiles(existing);
}

// MARK: - Flags

void AppState::setShowSidebar(bool show) {
    if (assign(m_showSidebar, show))
        emit showSidebarChanged();
}

void AppState::setShowBottomPanel(bool show) {
    if (assign(m_showBottomPanel, show))
        emit showBottomPanelChanged();
}

void AppState::setShowMinimap(bool show) {
    if (assign(m_showMinimap, show))
        emit showMinimapChanged();
}

void AppState::setShowSearch(bool show) {
    if (assign(m_showSearch, show))
        emit showSearchChanged();
}

void AppState::setShowQuickOpen(bool show) {
    if (assign(m_showQuickOpen, show))
        emit showQuickOpenChanged();
}

void AppState::setShowGoToLine(bool show) {
    if (assign(m_showGoToLine, show))
        emit showGoToLineChanged();
}

void AppState::setShowCloneDialog(bool show) {
    if (assign(m_showCloneDialog, show))
        emit showCloneDialogChanged();
}

void AppState::setSearchMode(SearchMode mode) {
    if (assign(m_searchMode, mode))
        emit searchModeChanged();
}

void AppState::setCurrentProject(std::optional<QUrl> project) {
    if (assign(m_currentProject, project))
        emit currentProjectChanged();
}

void AppState::setBottomPanelTab(BottomPanelTab tab) {
    if (assign(m_bottomPanelTab, tab))
        emit bottomPanelTabChanged();
}
