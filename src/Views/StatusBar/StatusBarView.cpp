/*
 * Assembles the bottom bar: the document's left status, a stretch, then branch, right status, a
 * divider, a theme menu and a bell. The document halves follow the app state's current document
 * and are hidden when there is none. The branch follows a BranchWatcher whose folder is reset
 * whenever the project changes, and the item shows only when a branch is known. The theme item
 * shows the current theme's name and is refreshed, along with a repaint, whenever theme colours
 * change. The constructor applies the same setup once at the end, so the bar is correct before any
 * signal arrives.
 */
#include "StatusBarView.h"
#include "Services/PlainLine.h"

#include "App/AppState.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/ThemeManager.h"
#include "Features/SourceControl/GitHead.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/StatusBar/BranchWatcher.h"
#include "Views/StatusBar/DocumentStatus.h"
#include "Views/StatusBar/StatusBarItem.h"
#include "Views/SymbolPainter.h"
#include "Views/ThemeColors.h"

#include <QAbstractButton>
#include <QHBoxLayout>
#include <QMenu>
#include <QPainter>
#include <QPainterPath>

namespace {

// Wider branch names are elided in the middle and shown whole in the tooltip.
constexpr int maxBranchWidth = 240;

using ThemeColors::withAlpha;

// The branch: a small pill that does not react to clicks.
class BranchItem : public StatusBarItem {
public:
    explicit BranchItem(QWidget* parent)
        : StatusBarItem(QStringLiteral("arrow.triangle.branch"), {}, false, parent) {
        setObjectName(QStringLiteral("branchItem"));
        setMaximumTextWidth(maxBranchWidth);
    }

protected:
    void paintEvent(QPaintEvent* event) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPainterPath pill;
        // The pill is inset 2 px at the sides and 3 px at top and bottom, with 4 px corners.
        pill.addRoundedRect(QRectF(rect()).adjusted(2, 3, -2, -3), 4, 4);
        p.fillPath(pill, withAlpha(SystemColors::primary(palette()), 0.05f));
        // The pill painter is ended before the base paint opens its own painter, since a widget
        // takes only one active painter at a time.
        p.end();
        StatusBarItem::paintEvent(event);
    }
};

// The bell: a plain button that does nothing yet.
class BellButton : public QAbstractButton {
public:
    explicit BellButton(QWidget* parent) : QAbstractButton(parent) {
        setObjectName(QStringLiteral("bellButton"));
        setFocusPolicy(Qt::NoFocus);
        setFixedSize(24, 26);
        Symbols::tag(this, QStringLiteral("bell"));
        setAccessibleName(QStringLiteral("Notifications"));
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        // The bell is drawn at 12 px, centred in the 24 by 26 button.
        SymbolPainter::draw(p, QStringLiteral("bell"), rect(), 12, SystemColors::secondary(palette()));
    }
};

} // namespace

std::optional<QString> StatusBarView::gitBranch(const QUrl& folder) {
    // The folder URL is turned into a local path, and GitHead's answer is returned as it is.
    return GitHead::branch(folder.toLocalFile());
}

StatusBarView::StatusBarView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("statusBar"));
    setFont(Fonts::system(11));
    m_left = new DocumentLeftStatus(this);
    m_right = new DocumentRightStatus(this);
    m_branch = new BranchItem(this);
    m_themeDivider = new StatusBarDivider(this);
    // The theme menu is rebuilt on each opening. Only the current theme's entry is checkable and
    // checked, and ampersands are doubled to show literally.
    m_theme = new StatusBarMenu(QStringLiteral("paintpalette"), {}, [](QMenu* menu) {
        const QString current = ThemeManager::shared().currentTheme().name;
        for (const EditorTheme& theme : EditorTheme::allThemes()) {
            QAction* action = menu->addAction(QString(theme.name).replace(u'&', QStringLiteral("&&")));
            action->setCheckable(theme.name == current);
            action->setChecked(theme.name == current);
            QObject::connect(action, &QAction::triggered, menu,
                             [theme] { ThemeManager::shared().setTheme(theme); });
        }
    });
    m_theme->setObjectName(QStringLiteral("themeMenu"));
    m_bell = new BellButton(this);
    m_branchWatcher = new BranchWatcher(this);

    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(m_left);
    // The stretch pushes everything after it to the right edge.
    layout->addStretch(1);
    layout->addWidget(m_branch);
    layout->addWidget(m_right);
    layout->addWidget(m_themeDivider);
    layout->addWidget(m_theme);
    layout->addWidget(m_bell);

    connect(&m_state, &AppState::currentDocumentChanged, this, &StatusBarView::syncDocument);
    // A project change moves the watcher to the project's local folder, or to none when there is
    // no project. The watcher then reports through branchChanged.
    connect(&m_state, &AppState::currentProjectChanged, this, [this] {
        const std::optional<QUrl> project = m_state.currentProject();
        m_branchWatcher->setFolder(project ? std::optional<QString>(project->toLocalFile()) : std::nullopt);
    });
    connect(m_branchWatcher, &BranchWatcher::branchChanged, this, &StatusBarView::syncBranch);
    ThemeColors::observe(this, [this] {
        syncTheme();
        update();
    });
    // The constructor applies the current project, document, branch and theme once, since the
    // signals above fire only on later changes.
    const std::optional<QUrl> project = m_state.currentProject();
    m_branchWatcher->setFolder(project ? std::optional<QString>(project->toLocalFile()) : std::nullopt);
    syncDocument();
    syncBranch();
    syncTheme();
}

void StatusBarView::syncDocument() {
    const DocumentPtr document = m_state.currentDocument();
    m_left->setDocument(document);
    m_right->setDocument(document);
    // Both halves are hidden when there is no document, since they keep their last text when
    // cleared.
    m_left->setVisible(document != nullptr);
    m_right->setVisible(document != nullptr);
}

void StatusBarView::syncBranch() {
    // No project, no repository, or a HEAD we cannot read: no branch at all rather than a
    // made-up one.
    const std::optional<QString> branch = m_state.currentProject() ? m_branchWatcher->branch() : std::nullopt;
    m_branch->setVisible(branch.has_value());
    if (branch)
        m_branch->setText(PlainLine::from(*branch));
}

void StatusBarView::syncTheme() {
    m_theme->setText(PlainLine::from(ThemeManager::shared().currentTheme().name));
}

void StatusBarView::paintEvent(QPaintEvent*) {
    QPainter p(this);
    QColor backing = ThemeColors::gutter();
    // The backing is the gutter colour at 95% of its opacity; an opaque gutter gives alpha 0.95. A
    // faint 1 px line follows along the top edge.
    backing.setAlphaF(backing.alphaF() * 0.95f);
    p.fillRect(rect(), backing);
    p.fillRect(QRect(0, 0, width(), 1), withAlpha(SystemColors::primary(palette()), 0.05f));
}
