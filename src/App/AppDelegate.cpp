#include "AppDelegate.h"

#include "App/AppState.h"
#include "App/RunQuestionDialog.h"
#include "App/SingleInstance.h"
#include "Services/Console.h"
#include "Services/PathUtilities.h"
#include "Services/UserNotices.h"

#if __has_include("Core/Editor/ThemeManager.h")
#include "Core/Editor/ThemeManager.h"
#define KELVO_HAS_THEME_MANAGER 1
#endif

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>

bool AppDelegate::handOverToRunningInstance(const QStringList& arguments) {
    return handOverToRunningInstance(arguments, SingleInstance::defaultServerPath());
}

bool AppDelegate::handOverToRunningInstance(const QStringList& arguments, const QString& serverPath) {
    return SingleInstance::send(serverPath, {QDir::currentPath(), arguments});
}

AppDelegate::AppDelegate(AppState& state, QObject* parent)
    : QObject(parent), m_state(state), m_runConfirmation([](const RunQuestion::Prompt& prompt) {
          return RunQuestionDialog::ask(prompt, QApplication::activeWindow());
      }),
      m_serverPath(SingleInstance::defaultServerPath()) {
#ifdef KELVO_HAS_THEME_MANAGER
    m_themeAppearanceHook = [] { ThemeManager::shared().applyAppearance(); };
#endif
}

AppDelegate::~AppDelegate() = default;

void AppDelegate::setMainWindowActivator(std::function<void()> activator) {
    m_activator = std::move(activator);
}

void AppDelegate::setRunConfirmation(RunConfirmation confirmation) {
    m_runConfirmation = std::move(confirmation);
}

void AppDelegate::setThemeAppearanceHook(std::function<void()> hook) {
    m_themeAppearanceHook = std::move(hook);
}

void AppDelegate::setSingleInstanceServerPath(const QString& path) {
    m_serverPath = path;
}

bool AppDelegate::isTakingHandOvers() const {
    return m_singleInstance && m_singleInstance->isListening();
}

void AppDelegate::applicationDidFinishLaunching(const QStringList& arguments) {
    applyThemeAppearance();
    if (!m_singleInstance) {
        m_singleInstance = new SingleInstance(m_serverPath, this);
        connect(m_singleInstance, &SingleInstance::handOverReceived, this,
                [this](const QStringList& handedOver, const QString& workingDirectory) {
                    activateMainWindow();
                    open(handedOver, workingDirectory);
                });
    }
    // When another instance already listens (two launches at once), this one simply runs alone.
    m_singleInstance->listen();
    open(arguments);
}

void AppDelegate::applyThemeAppearance() {
    if (m_themeAppearanceHook)
        m_themeAppearanceHook();
}

void AppDelegate::activateMainWindow() {
    if (m_activator)
        m_activator();
}

AppDelegate::Target AppDelegate::targetOf(const QString& argument, const QString& workingDirectory) {
    if (SnippetLink::isSnippetLink(argument))
        return SnippetLinkTarget{argument};
    // The path's real bytes: a file: URL carries them percent-encoded, even those of a name
    // that is not UTF-8, whose text form may name another file.
    QByteArray path;
    if (argument.startsWith(QLatin1String("file:"))) {
        const QUrl url(argument);
        // "file://server/x" names another machine's file: openFile says it cannot read it.
        if (!PathUtilities::namesLocalFile(url))
            return FileTarget{url};
        path = PathUtilities::nativePath(url);
    } else {
        // Other URLs (sftp://, https://) are handed to openFile, which reports that it cannot read them.
        static const QRegularExpression otherUrl(QStringLiteral("^[A-Za-z][A-Za-z0-9+.-]*://"));
        if (otherUrl.match(argument).hasMatch())
            return FileTarget{QUrl(argument)};
        path = QFile::encodeName(argument);
    }
    if (!path.startsWith('/')) {
        const QString base = workingDirectory.isEmpty() ? QDir::currentPath() : workingDirectory;
        path = QFile::encodeName(base) + '/' + path;
    }
    path = PathUtilities::cleanPath(path);
    const QUrl url = PathUtilities::fileURL(path);
    if (PathUtilities::isFolder(path))
        return FolderTarget{url};
    return FileTarget{url};
}

void AppDelegate::open(const QStringList& arguments, const QString& workingDirectory) {
    for (const QString& argument : arguments) {
        const Target target = targetOf(argument, workingDirectory);
        if (const auto* link = std::get_if<SnippetLinkTarget>(&target))
            handleSnippetLink(link->rawLink);
        else if (const auto* folder = std::get_if<FolderTarget>(&target))
            m_state.openProject(folder->url);
        else
            m_state.openFile(std::get<FileTarget>(target).url);
    }
}

void AppDelegate::handleSnippetLink(const QString& rawLink) {
    SnippetLink::Result result = SnippetLink::parse(rawLink);
    if (const auto* failure = std::get_if<SnippetLink::Failure>(&result)) {
        SystemLog::log(SnippetLink::logText(*failure, rawLink));
        UserNotices::shared().post(QStringLiteral("The link couldn’t be opened."),
                                   *failure == SnippetLink::Failure::invalidLink
                                       ? QStringLiteral("It is not a valid kelvoedit link: it needs the "
                                                        "form kelvoedit://open?code=… .")
                                       : QStringLiteral("Its code could not be decoded: it is not "
                                                        "URL-safe Base64 of UTF-8 text."));
        return;
    }
    // The snippet opens in a later turn of the event loop, after this batch is handled.
    QTimer::singleShot(0, this, [this, request = std::get<SnippetLink::Request>(std::move(result))] {
        openSnippet(request);
    });
}

void AppDelegate::openSnippet(const SnippetLink::Request& request) {
    activateMainWindow();
    const qsizetype countBefore = m_state.documents().size();
    m_state.openSnippet(request.code, request.language, request.lessonInfo);
    if (!request.run || m_state.documents().size() != countBefore + 1)
        return;
    // The run belongs to the document this link opened, whatever is current when it is offered.
    PendingRun run{m_state.documents().last()->id(), RunQuestion::prompt(request)};
    QTimer::singleShot(runDelayMs, this, [this, run] { queueRun(run); });
}

void AppDelegate::queueRun(PendingRun run) {
    m_pendingRuns.append(std::move(run));
    offerPendingRuns();
}

int AppDelegate::indexOfOpenDocument(const QUuid& id) const {
    const QList<DocumentPtr>& documents = m_state.documents();
    for (int i = 0; i < documents.size(); ++i)
        if (documents[i]->id() == id)
            return i;
    return -1;
}

void AppDelegate::offerPendingRuns() {
    // One question at a time: runs that come due while the user is being asked wait their turn.
    if (m_askingToRun)
        return;
    QPointer<AppDelegate> self(this);
    while (!m_pendingRuns.isEmpty()) {
        const PendingRun run = m_pendingRuns.takeFirst();
        if (indexOfOpenDocument(run.documentId) < 0)
            continue;
        m_askingToRun = true;
        const bool confirmed = m_runConfirmation && m_runConfirmation(run.prompt);
        if (!self)
            return;
        m_askingToRun = false;
        // The tab may have been closed while the question was open.
        const int index = indexOfOpenDocument(run.documentId);
        if (!confirmed || index < 0 || !run.prompt.refusal.isEmpty())
            continue;
        // Only the code the question showed may run: a tab edited (or saved elsewhere, or given
        // another language) meanwhile is left for the user to run.
        const DocumentPtr document = m_state.documents()[index];
        if (document->content() != run.prompt.code || document->language() != run.prompt.language ||
            !document->fileURL().isEmpty()) {
            UserNotices::shared().post(QStringLiteral("The snippet was not run."),
                                       QStringLiteral("It changed after the question was asked. Run it "
                                                      "yourself if you still want to."));
            continue;
        }
        m_state.setCurrentDocumentIndex(index);
        m_state.runCurrentFile();
    }
}
