#include "FileTreeView.h"

#include "App/AppState.h"
#include "Features/SourceControl/GitService.h"
#include "Services/PathUtilities.h"
#include "Style/Contrast.h"
#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"
#include "Views/Sidebar/FileItemDelegate.h"
#include "Views/Sidebar/FileTreeModel.h"
#include "Views/Sidebar/SidebarDivider.h"
#include "Views/Sidebar/TintedSymbol.h"

#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QMimeData>
#include <QPushButton>
#include <QStackedLayout>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// The first local folder among dropped URLs; dropped files are not ours to take.
std::optional<QUrl> droppedFolder(const QMimeData* mime) {
    if (!mime || !mime->hasUrls())
        return std::nullopt;
    for (const QUrl& url : mime->urls()) {
        if (url.isLocalFile() && PathUtilities::isFolder(PathUtilities::nativePath(url)))
            return url;
    }
    return std::nullopt;
}

} // namespace

void FileTreeList::showEvent(QShowEvent* event) {
    QTreeView::showEvent(event);
    if (!event->spontaneous())
        emit cameOnScreen();
}

FileTreeView::FileTreeView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("fileTreeView"));
    setAcceptDrops(true);
    m_model = new FileTreeModel(state.git(), this);

    m_pages = new QStackedLayout(this);
    m_emptyPage = makeEmptyState();
    m_treePage = makeTree();
    m_pages->addWidget(m_emptyPage);
    m_pages->addWidget(m_treePage);

    connect(&m_state, &AppState::currentProjectChanged, this, &FileTreeView::syncRoot);
    syncRoot();
}

QWidget* FileTreeView::makeEmptyState() {
    auto* page = new QWidget(this);
    page->setObjectName(QStringLiteral("fileTreeEmptyState"));
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(20, 0, 20, 0);
    layout->setSpacing(16);
    layout->addStretch(1);

    auto* symbol = new QLabel(page);
    // Faint, but never too faint to make out on the sidebar's background.
    PaletteFollow::follow(symbol, [symbol](const QPalette& palette) {
        const QColor faint =
            Contrast::faded(SystemColors::secondary(palette), 0.6f, palette.color(QPalette::Base), 3.0);
        symbol->setPixmap(tintedSymbol(QStringLiteral("folder.badge.questionmark"), faint, 28,
                                       symbol->devicePixelRatioF()));
    });
    Symbols::tag(symbol, QStringLiteral("folder.badge.questionmark"));
    layout->addWidget(symbol, 0, Qt::AlignHCenter);

    QLabel* none = Labels::plain(QStringLiteral("No folder opened"), page);
    Labels::useSecondaryColour(none);
    layout->addWidget(none, 0, Qt::AlignHCenter);

    m_openFolder = new QPushButton(QStringLiteral("Open Folder…"), page);
    m_openFolder->setObjectName(QStringLiteral("openFolderButton"));
    connect(m_openFolder, &QPushButton::clicked, this, &FileTreeView::openFolder);
    layout->addWidget(m_openFolder, 0, Qt::AlignHCenter);

    QLabel* hint = Labels::plain(QStringLiteral("or drag a folder into the sidebar"), page);
    hint->setFont(Fonts::font(TextStyle::caption));
    hint->setObjectName(QStringLiteral("fileTreeDropHint"));
    PaletteFollow::keepRole(hint, QPalette::WindowText, [](const QPalette& palette) {
        return Contrast::faded(SystemColors::secondary(palette), 0.7f, palette.color(QPalette::Base), 4.5);
    });
    // The hint takes the row's width and wraps in it, with the height of its lines.
    hint->setWordWrap(true);
    hint->setAlignment(Qt::AlignHCenter);
    layout->addWidget(hint);
    layout->addStretch(1);
    return page;
}

QWidget* FileTreeView::makeTree() {
    auto* page = new QWidget(this);
    auto* layout = new QVBoxLayout(page);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* headerRow = new QWidget(page);
    auto* headerLayout = new QHBoxLayout(headerRow);
    headerLayout->setContentsMargins(16, 8, 16, 8);
    m_header = Labels::plain(QString(), headerRow);
    m_header->setObjectName(QStringLiteral("fileTreeHeader"));
    m_header->setFont(Fonts::font(TextStyle::headline));
    m_header->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    headerLayout->addWidget(m_header, 1);
    m_refresh = new QToolButton(headerRow);
    m_refresh->setObjectName(QStringLiteral("fileTreeRefresh"));
    m_refresh->setAutoRaise(true);
    m_refresh->setFocusPolicy(Qt::NoFocus);
    Symbols::apply(m_refresh, QStringLiteral("arrow.clockwise"));
    connect(m_refresh, &QToolButton::clicked, m_model, &FileTreeModel::reload);
    headerLayout->addWidget(m_refresh);
    layout->addWidget(headerRow);
    layout->addWidget(makeSidebarDivider(page));
    // A folder that cannot be listed (no permission, a link loop) says why here.
    m_failure = Labels::plain(QString(), page);
    m_failure->setObjectName(QStringLiteral("fileTreeFailure"));
    m_failure->setWordWrap(true);
    m_failure->setContentsMargins(16, 6, 16, 6);
    Labels::useSecondaryColour(m_failure);
    m_failure->hide();
    connect(m_model, &FileTreeModel::failureChanged, m_failure, [this] {
        m_failure->setText(m_model->failure());
        m_failure->setVisible(!m_model->failure().isEmpty());
    });
    layout->addWidget(m_failure);

    m_list = new FileTreeList(page);
    m_list->setObjectName(QStringLiteral("fileTreeList"));
    m_list->setModel(m_model);
    m_list->setItemDelegate(new FileItemDelegate(m_list));
    m_list->setHeaderHidden(true);
    m_list->setRootIsDecorated(false);
    m_list->setIndentation(16);
    m_list->setUniformRowHeights(true);
    m_list->setSelectionMode(QAbstractItemView::NoSelection);
    m_list->setFocusPolicy(
        Qt::NoFocus); // it shows no focus: Tab passes it by, a click leaves the keys where they were
    m_list->setExpandsOnDoubleClick(false);
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setMouseTracking(true);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    m_list->setDragDropMode(QAbstractItemView::NoDragDrop);
    // The view owns expansion (clicks, arrow keys); the model keeps it by path.
    connect(m_list, &QTreeView::expanded, m_model,
            [this](const QModelIndex& index) { m_model->setExpanded(index, true); });
    connect(m_list, &QTreeView::collapsed, m_model,
            [this](const QModelIndex& index) { m_model->setExpanded(index, false); });
    connect(m_model, &FileTreeModel::restoreExpansion, m_list,
            [this](const QModelIndex& index) { m_list->expand(index); });
    connect(m_list, &QTreeView::clicked, this, &FileTreeView::activate);
    connect(m_list, &FileTreeList::cameOnScreen, m_model, &FileTreeModel::reload);
    layout->addWidget(m_list, 1);
    return page;
}

bool FileTreeView::showsEmptyState() const {
    return m_pages->currentWidget() == m_emptyPage;
}

void FileTreeView::syncRoot() {
    const std::optional<QUrl> project = m_state.currentProject();
    if (!project || !project->isLocalFile()) {
        m_model->setRoot(std::nullopt, false);
        m_pages->setCurrentWidget(m_emptyPage);
        return;
    }
    // The folder's real bytes: a name that is not UTF-8 has no exact text form.
    QByteArray native = PathUtilities::nativePath(*project);
    while (native.size() > 1 && native.endsWith('/'))
        native.chop(1);
    const QString path = QFile::decodeName(native);
    // Header and list change together: the old listing goes before the new name shows.
    // A list that is not on screen yet is read when it comes on screen.
    const bool onScreen = m_list->isVisible();
    m_model->setRoot(native, false);
    m_header->setText(PathUtilities::lastPathComponent(path));
    m_header->setToolTip(Labels::plainToolTip(path));
    m_pages->setCurrentWidget(m_treePage);
    if (onScreen)
        m_model->reload();
    // No git here: opening a folder must not run what its repository's configuration names.
    // The rows' marks come from the status the source-control panel read, and follow it.
}

void FileTreeView::activate(const QModelIndex& index) {
    const FileItem* item = m_model->item(index);
    if (!item)
        return;
    if (item->isDirectory) {
        m_list->setExpanded(index, !m_list->isExpanded(index));
        return;
    }
    // The document shows in the editor; the keyboard stays where it was (a document that
    // becomes current otherwise takes it), also when a large file's tab comes later.
    m_state.openFile(item->url(), OpenKeyboard::staysWhereItWas);
}

void FileTreeView::openFolder() {
    const std::optional<QUrl> chosen = m_state.filePanels().chooseFolder();
    if (chosen)
        useFolder(*chosen);
}

void FileTreeView::useFolder(const QUrl& folder) {
    if (m_state.currentProject() == folder)
        m_model->reload();
    else
        m_state.setCurrentProject(folder); // lists through syncRoot
}

void FileTreeView::dragEnterEvent(QDragEnterEvent* event) {
    if (droppedFolder(event->mimeData()))
        event->acceptProposedAction();
}

void FileTreeView::dropEvent(QDropEvent* event) {
    if (const auto folder = droppedFolder(event->mimeData())) {
        event->acceptProposedAction();
        useFolder(*folder);
    }
}
