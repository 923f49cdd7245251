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

#include <QCoreApplication>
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
    Opening(QUrl url, quint64 userTurn, OpenKeyboard keyboard)
        : url(std::move(url)), userTurn(userTurn), keyboard(keyboard) {}
    const QUrl url;
    // The user's moves when it was asked for: a tab that comes after the user typed into or
    // chose another stays behind it.
    const quint64 userTurn;
    const OpenKeyboard keyboard;
    bool read = false;
    std::optional<DocumentFiles::Loaded> file;
    QString error;
};

// What a save's worker gets and gives back: plain data, no object of the window's.
struct AppState::SaveJob {
    QUrl url;
    bool asNew = false;
    // The text at the moment of Save: what is written, whatever is typed meanwhile. (Made
    // whole where it is written, beside the window for a long text.)
    TextSnapshot text;
    OpenFilesOnDisk::SaveLookInput input;
    OpenFilesOnDisk::SaveLook look;
    std::optional<DiskStamp> written;
    QByteArray writtenDigest;
    QString failure;

    void write() {
        const QByteArray bytes = text.text().toUtf8();
        written = DocumentFiles::write(url, bytes, &failure);
        if (written)
            writtenDigest = TextFiles::digest(bytes);
    }
};

struct AppState::Saving {
    DocumentPtr document;
    QString fileName;
    bool beside = false;
    bool editedMeanwhile = false;
    QMetaObject::Connection edits;
    std::shared_ptr<AppState::SaveJob> job = std::make_shared<SaveJob>();
    SaveDone done;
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
    ++m_userTurns;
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
    followTyping(m_documents);
    emit documentsChanged();
    if (indexChanged)
        emit currentDocumentIndexChanged();
    if (currentDocument() != before)
        emit currentDocumentChanged();
}

void AppState::followTyping(const QList<DocumentPtr>& documents) {
    for (auto it = m_typing.begin(); it != m_typing.end();) {
        const bool open = std::any_of(documents.cbegin(), documents.cend(),
                                      [&](const DocumentPtr& d) { return d.get() == it.key(); });
        if (open) {
            ++it;
            continue;
        }
        for (const QMetaObject::Connection& connection : std::as_const(*it))
            disconnect(connection);
        it = m_typing.erase(it);
    }
    for (const DocumentPtr& document : documents) {
        if (m_typing.contains(document.get()))
            continue;
        // An edit leaves the text modified; a reload from disk or a save does not.
        Document* d = document.get();
        const auto typed = [this, d] {
            if (d->isModified())
                ++m_userTurns;
        };
        m_typing.insert(d, {connect(d, &Document::contentChanged, this, typed),
                            connect(d, &Document::isModifiedChanged, this, typed)});
    }
}

void AppState::appendDocument(const DocumentPtr& document, bool makeCurrent) {
    QList<DocumentPtr> documents = m_documents;
    documents.append(document);
    const int index = makeCurrent ? int(documents.size()) - 1 : m_currentDocumentIndex;
    setDocuments(std::move(documents), index);
}

void AppState::createNewTab() {
    appendDocument(std::make_shared<Document>());
    ++m_userTurns;
}

void AppState::openSnippet(const QString& code, Language language, std::optional<LessonInfo> lessonInfo) {
    appendDocument(std::make_shared<Document>(code, QUrl(), language, std::move(lessonInfo)));
    ++m_userTurns;
    QTimer::singleShot(focusEditorDelayMs, this,
                       [] { NotificationHub::shared().post(NotificationName::focusEditor); });
}

namespace {

// Sets a flag for as long as it lives.
class FlagScope {
public:
    FlagScope(bool& flag, bool value) : m_flag(flag), m_was(flag) { m_flag = value; }
    ~FlagScope() { m_flag = m_was; }
    FlagScope(const FlagScope&) = delete;
    FlagScope& operator=(const FlagScope&) = delete;

private:
    bool& m_flag;
    bool m_was;
};

} // namespace

void AppState::openFile(const QUrl& url, OpenKeyboard keyboard) {
    SystemLog::log(QStringLiteral("📂 openFile called with: ") + absoluteString(url));
    SystemLog::log(QStringLiteral("  📄 Extension: ") + PathUtilities::pathExtension(url.path()));

    for (int i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i]->fileURL() == url) {
            SystemLog::log(QStringLiteral("  ♻️ File already open at index ") + QString::number(i));
            const FlagScope takes(m_currentTakesKeyboard, keyboard == OpenKeyboard::toDocument);
            setCurrentDocumentIndex(i);
            return;
        }
    }

    for (const auto& opening : m_openings) {
        if (opening->url == url)
            return; // being read: shown when it is
    }
    auto opening = std::make_shared<Opening>(url, m_userTurns, keyboard);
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
    DocumentFiles::pool().start([self, opening] {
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
    // Once the user has typed into or chosen a tab since this was asked for, the tab that
    // comes in now takes neither the current place nor the keyboard: the keys go on where
    // they went.
    const bool becomesCurrent = opening.userTurn == m_userTurns;
    // (Shown in a window without tabs, it is current all the same, and leaves the keyboard.)
    const FlagScope takes(m_currentTakesKeyboard,
                          becomesCurrent && opening.keyboard == OpenKeyboard::toDocument);
    for (int i = 0; i < m_documents.size(); ++i) {
        if (m_documents[i]->fileURL() == url) { // saved under this name while it was read
            if (becomesCurrent && i != m_currentDocumentIndex) {
                m_currentDocumentIndex = i;
                emit currentDocumentIndexChanged();
                emit currentDocumentChanged();
            }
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
    appendDocument(document, becomesCurrent);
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

void AppState::startSave(const DocumentPtr& document, std::function<void(bool)> done) {
    if (!document) {
        if (done)
            done(false);
        return;
    }
    if (document->fileURL().isEmpty())
        return startSaveAs(document, std::move(done));
    save(document, document->fileURL(), false, reportingFailure(std::move(done)));
}

AppState::SaveDone AppState::reportingFailure(std::function<void(bool)> done) {
    return [done = std::move(done)](const SaveOutcome& outcome) {
        if (!outcome.failure.isEmpty())
            reportSaveFailure(outcome.fileName, outcome.failure);
        if (done)
            done(outcome.saved);
    };
}

void AppState::save(const DocumentPtr& document, const QUrl& url, bool asNew, SaveDone done) {
    if (const auto running = m_saves.constFind(document.get()); running != m_saves.cend()) {
        // One write at a time per file: the next starts, with the text as it is then, once
        // this one ends.
        const QPointer<AppState> self(this);
        const std::shared_ptr<Saving> earlier = *running;
        SaveDone before = std::move(earlier->done);
        earlier->done = [self, document, url, asNew, before = std::move(before),
                         done = std::move(done)](const SaveOutcome& outcome) mutable {
            if (before)
                before(outcome);
            if (self)
                self->save(document, url, asNew, std::move(done));
        };
        return;
    }
    auto saving = std::make_shared<Saving>();
    saving->document = document;
    // Named as the user chose it: for Save As that is the new name, not the document's.
    saving->fileName =
        url.isLocalFile() ? PathUtilities::lastPathComponent(url.toLocalFile()) : url.toDisplayString();
    saving->done = std::move(done);
    const std::shared_ptr<SaveJob> job = saving->job;
    job->url = url;
    job->asNew = asNew;
    job->text = document->contentSnapshot();
    // A short text is written at once, as it is read at once; a large one beside the window,
    // and so is one whose file has grown large (the look before writing may read it).
    saving->beside =
        job->text.size() > DocumentFiles::backgroundBytes ||
        (!asNew && url.isLocalFile() &&
         TextFiles::stampOf(PathUtilities::nativePath(url)).size > DocumentFiles::backgroundBytes);
    if (!saving->beside) {
        if (!asNew) {
            const OpenFilesOnDisk::SaveCheck check = m_filesOnDisk->beforeSaving(document);
            const bool mayWrite =
                check.kind == OpenFilesOnDisk::SaveCheck::Kind::clear ||
                (check.kind == OpenFilesOnDisk::SaveCheck::Kind::changed &&
                 m_panels->askToOverwriteChangedFile(document->displayName(), check.changedBy)) ||
                (check.kind == OpenFilesOnDisk::SaveCheck::Kind::linked &&
                 m_panels->askToWriteThroughLink(document->displayName(), check.linkTarget));
            if (!mayWrite)
                return saving->done({false, saving->fileName, {}});
        }
        job->write();
        return endSave(saving, {bool(job->written), saving->fileName, job->failure});
    }
    m_saves.insert(document.get(), saving);
    saving->edits =
        connect(document.get(), &Document::contentChanged, this, [weak = std::weak_ptr<Saving>(saving)] {
            if (const auto s = weak.lock())
                s->editedMeanwhile = true;
        });
    m_filesOnDisk->setSaving(document, true);
    emit savingChanged();
    job->input = OpenFilesOnDisk::saveLookInput(*document);
    const QPointer<AppState> self(this);
    const std::weak_ptr<Saving> weak = saving;
    DocumentFiles::pool().start([self, weak, job] {
        // Save As writes a new name: there is no file of this text's to look at there.
        if (!job->asNew)
            job->look = OpenFilesOnDisk::lookBeforeSaving(job->input);
        const bool clear = job->look.kind == OpenFilesOnDisk::SaveCheck::Kind::clear;
        if (clear)
            job->write();
        BackgroundWork::toMainThread([self, weak, job, clear] {
            const std::shared_ptr<Saving> saving = weak.lock();
            if (!self || !saving)
                return;
            const OpenFilesOnDisk::SaveCheck check =
                self->m_filesOnDisk->takeLook(saving->document, job->look);
            if (clear)
                return self->endSave(saving, {bool(job->written), saving->fileName, job->failure});
            const QString name = saving->document->displayName();
            const bool mayWrite = check.kind == OpenFilesOnDisk::SaveCheck::Kind::changed
                                      ? self->m_panels->askToOverwriteChangedFile(name, check.changedBy)
                                      : self->m_panels->askToWriteThroughLink(name, check.linkTarget);
            if (!mayWrite)
                return self->endSave(saving, {false, saving->fileName, {}});
            self->writeSaved(saving);
        });
    });
}

void AppState::writeSaved(const std::shared_ptr<Saving>& saving) {
    const QPointer<AppState> self(this);
    const std::weak_ptr<Saving> weak = saving;
    DocumentFiles::pool().start([self, weak, job = saving->job] {
        job->write();
        BackgroundWork::toMainThread([self, weak, job] {
            const std::shared_ptr<Saving> saving = weak.lock();
            if (self && saving)
                self->endSave(saving, {bool(job->written), saving->fileName, job->failure});
        });
    });
}

void AppState::endSave(const std::shared_ptr<Saving>& saving, const SaveOutcome& outcome) {
    const DocumentPtr& document = saving->document;
    const SaveJob& job = *saving->job;
    if (job.written) {
        // Our own write is what the file is now: its notification changes nothing.
        document->setDiskState(*job.written, job.writtenDigest);
        document->setChangedOnDisk(false);
        document->setDeletedOnDisk(false);
        document->setLinkedOnDisk({});
        document->setDiskChangedBy({});
        if (job.asNew) {
            document->setFileURL(job.url);
            m_filesOnDisk->setDocuments(m_documents);
            addToRecentFiles(job.url);
        }
        // Typed while the save was written: the file holds the text of the moment of Save,
        // the tab the newer text, still to be saved.
        if (!saving->editedMeanwhile)
            document->setIsModified(false);
    }
    if (saving->beside) {
        disconnect(saving->edits);
        m_saves.remove(document.get());
        m_filesOnDisk->setSaving(document, false);
        emit savingChanged();
    }
    if (saving->done)
        saving->done(outcome);
}

bool AppState::isSaving(const DocumentPtr& document) const {
    return document && m_saves.contains(document.get());
}

void AppState::waitUntil(const std::function<bool()>& finished) {
    // The workers' answers come as events: the window goes on painting meanwhile, but what
    // the user types waits until the save has ended.
    while (!finished() && !BackgroundWork::ending())
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
}

void AppState::waitForSaves() {
    waitUntil([this] { return m_saves.isEmpty(); });
}

bool AppState::saveDocument(const DocumentPtr& document) {
    if (!document)
        return false;
    auto result = std::make_shared<std::optional<bool>>();
    startSave(document, [result](bool saved) { *result = saved; });
    waitUntil([result] { return result->has_value(); });
    return result->value_or(false);
}

bool AppState::hasUnsavedWork(const DocumentPtr& document) {
    return document && (document->isModified() || m_filesOnDisk->fileIsGone(document));
}

void AppState::reportSaveFailure(const QString& fileName, const QString& error) {
    Console::print(QStringLiteral("Error saving: ") + error);
    UserNotices::shared().post(QStringLiteral("“%1” couldn’t be saved.").arg(fileName), error);
}

void AppState::startSaveAs(const DocumentPtr& document, std::function<void(bool)> done) {
    const std::optional<QUrl> url = document ? m_panels->chooseSaveLocation() : std::nullopt;
    if (!url || url->isEmpty()) {
        if (done)
            done(false);
        return;
    }
    save(document, *url, true, reportingFailure(std::move(done)));
}

bool AppState::saveDocumentAs(const DocumentPtr& document) {
    auto result = std::make_shared<std::optional<bool>>();
    startSaveAs(document, [result](bool saved) { *result = saved; });
    waitUntil([result] { return result->has_value(); });
    return result->value_or(false);
}

void AppState::saveCurrentDocument() {
    startSave(currentDocument());
}

void AppState::saveCurrentDocumentAs() {
    startSaveAs(currentDocument());
}

void AppState::saveAllDocuments() {
    // Untitled documents are skipped: Save All never shows a panel. Each question about a
    // file changed on disk is asked as its save comes to it; what could not be written is
    // said once, when all have ended, in one message.
    struct Round {
        int left = 0;
        QList<SaveOutcome> failures;
    };
    auto round = std::make_shared<Round>();
    QList<DocumentPtr> titled;
    for (const DocumentPtr& document : std::as_const(m_documents)) {
        if (!document->fileURL().isEmpty())
            titled.append(document);
    }
    round->left = int(titled.size()) + 1;
    const QPointer<AppState> self(this);
    auto ended = [self, round](const SaveOutcome& outcome) {
        if (!outcome.failure.isEmpty()) {
            Console::print(QStringLiteral("Error saving: ") + outcome.failure);
            round->failures.append(outcome);
        }
        if (--round->left > 0 || round->failures.isEmpty())
            return;
        if (round->failures.size() == 1) {
            UserNotices::shared().post(
                QStringLiteral("“%1” couldn’t be saved.").arg(round->failures[0].fileName),
                round->failures[0].failure);
            return;
        }
        QStringList lines;
        for (const SaveOutcome& failure : std::as_const(round->failures))
            lines << QStringLiteral("“%1”: %2").arg(failure.fileName, failure.failure);
        UserNotices::shared().post(QStringLiteral("%1 files couldn’t be saved.").arg(round->failures.size()),
                                   lines.join(u'\n'));
    };
    for (const DocumentPtr& document : std::as_const(titled))
        save(document, document->fileURL(), false, ended);
    ended({true, {}, {}}); // the round itself, so the message waits for the last save started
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

void AppState::replaceCurrentContent(const Transform& transform, Breaks breaks, bool aside,
                                     std::function<void()> done) {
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
        if (done)
            done();
        return;
    }
    // A long text: the new text is made beside the window from a snapshot (which the
    // worker shares, not copies); the pointer shows it is working meanwhile.
    if (m_commandsAside++ == 0)
        QGuiApplication::setOverrideCursor(Qt::BusyCursor);
    const std::weak_ptr<Document> target = document;
    const QPointer<AppState> self(this);
    QThreadPool::globalInstance()->start([self, target, before, transform, documentBreaks, ending, done] {
        auto result = std::make_shared<std::optional<QString>>(
            commandResult(before, transform(before), documentBreaks, ending));
        BackgroundWork::toMainThread([self, target, before, result, done] {
            if (!self)
                return;
            if (--self->m_commandsAside == 0)
                QGuiApplication::restoreOverrideCursor();
            if (done)
                done();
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
    // Written by the formatter (beside the window for a long text), read once it has ended.
    const auto error = std::make_shared<QString>();
    replaceCurrentContent(
        [type, error](const QString& text) -> std::optional<QString> {
            QString formatted = type == FormatType::json ? JSONFormatter::format(text, 2, error.get())
                                                         : XMLFormatter::format(text, 2, error.get());
            if (!error->isEmpty())
                return std::nullopt;
            return formatted;
        },
        Breaks::document, true,
        [type, error] {
            // The text stays as it was; the user learns why.
            if (!error->isEmpty())
                UserNotices::shared().post(type == FormatType::json
                                               ? QStringLiteral("The JSON couldn’t be formatted.")
                                               : QStringLiteral("The XML couldn’t be formatted."),
                                           *error);
        });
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
        // What runs is what the user sees: unsaved edits are saved first, as Save does, and
        // the run starts once they are written.
        const auto run = [self = QPointer<AppState>(this), url = document->fileURL()](bool saved) {
            if (!self || !saved)
                return;
            NotificationHub::shared().post(NotificationName::clearOutput);
            self->m_codeRunner->run(url, [](bool) {});
        };
        if (document->isModified() || isSaving(document))
            startSave(document, run);
        else
            run(true);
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
