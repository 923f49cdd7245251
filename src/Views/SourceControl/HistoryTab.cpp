/*
 * Builds the History tab, a header with a title, a limit menu and a Reload button above a list of
 * recent commits, and fills that list from GitService::log. Each reload asks for as many commits
 * as m_limit says and numbers the request; only the answer to the newest request reaches the
 * model, and that answer decides whether the list or the "No commits yet" text is shown.
 */
#include "HistoryTab.h"

#include "CommitRow.h"
#include "PanelStyle.h"

#include "Features/SourceControl/GitService.h"
#include "Style/Divider.h"
#include "Style/Fonts.h"
#include "Views/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QToolButton>
#include <QVBoxLayout>

HistoryTab::HistoryTab(GitService& git, std::function<void(const QString&)> onSelectCommit, QWidget* parent)
    : QWidget(parent), m_git(git), m_onSelectCommit(std::move(onSelectCommit)) {
    setObjectName(QStringLiteral("historyTab"));

    auto* header = new QWidget(this);
    auto* title = Labels::plain(QStringLiteral("Recent commits"), header);
    title->setFont(Fonts::system(11, QFont::DemiBold));
    Labels::useSecondaryColour(title);

    m_limitButton = new QToolButton(header);
    m_limitButton->setObjectName(QStringLiteral("limitMenu"));
    m_limitButton->setPopupMode(QToolButton::InstantPopup);
    m_limitButton->setAutoRaise(true);
    m_limitButton->setFixedWidth(60);
    m_limitButton->setFont(Fonts::system(11));
    auto* menu = new QMenu(m_limitButton);
    // Each menu entry calls chooseLimit, so picking the limit already in force still reloads.
    for (int limit : limits())
        menu->addAction(QString::number(limit), this, [this, limit] { chooseLimit(limit); });
    m_limitButton->setMenu(menu);

    m_reload = static_cast<QToolButton*>(
        PanelStyle::iconButton(QStringLiteral("arrow.clockwise"), QStringLiteral("Reload"), header));
    m_reload->setObjectName(QStringLiteral("reloadHistory"));
    connect(m_reload, &QToolButton::clicked, this, &HistoryTab::reload);

    auto* headerLayout = new QHBoxLayout(header);
    headerLayout->setContentsMargins(12, 6, 12, 6);
    headerLayout->setSpacing(6);
    headerLayout->addWidget(title);
    headerLayout->addStretch(1);
    headerLayout->addWidget(m_limitButton);
    headerLayout->addWidget(m_reload);

    m_model = new CommitListModel(this);
    m_rows = new CommitRow(*m_model, this);
    // A click on a commit row passes its sha on, only when a callback was given.
    m_rows->setOnClick([this](const QString& sha) {
        if (m_onSelectCommit)
            m_onSelectCommit(sha);
    });
    m_list = PanelStyle::rowList(QStringLiteral("commitList"), m_model, m_rows, this);

    m_empty = PanelStyle::emptyListText(QStringLiteral("No commits yet"), this);
    m_empty->setObjectName(QStringLiteral("noCommits"));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(header);
    layout->addWidget(Divider::line(this));
    layout->addWidget(m_empty, 0, Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(m_list, 1);
    layout->addStretch(0); // takes the room while the list is hidden

    // Comes last because reload writes to the limit button and its answer writes to the model, the
    // empty label and the list, all of which must exist by then.
    reload();
}

void HistoryTab::chooseLimit(int limit) {
    m_limit = limit;
    reload();
}

void HistoryTab::reload() {
    // The button text shows the limit being requested, before any answer arrives.
    m_limitButton->setText(QString::number(m_limit));
    // The answer of the last request counts: one for an older limit is dropped.
    const quint64 request = ++m_request;
    // The QPointer lets an answer that arrives after the tab is destroyed be ignored.
    m_git.log(m_limit, [self = QPointer(this), request](const QList<GitCommit>& commits) {
        if (!self || request != self->m_request)
            return;
        self->m_model->setCommits(commits);
        // An empty answer shows the label instead of the list; the stretch below then fills the
        // room the list gave up.
        const bool empty = self->m_model->commits().isEmpty();
        self->m_empty->setVisible(empty);
        self->m_list->setVisible(!empty);
    });
}
