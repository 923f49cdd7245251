/*
 * Builds the Search tab and runs one search at a time. Return in the field calls performSearch,
 * which cancels any running search, empties the results model, gives it the query and starts a
 * ProjectSearch on the project's local folder. Batches from resultsFound are appended to the model
 * as they come. Every change in running state or row count goes through syncPage, which picks
 * between the "No results" label and the list and shows or hides "Searching…". A hide that is not
 * spontaneous, or destroying the view, cancels the search.
 */
#include "ProjectSearchView.h"

#include "App/AppState.h"
#include "Features/ProjectSearch/ProjectSearch.h"
#include "Views/Labels.h"
#include "Views/Sidebar/SearchResultDelegate.h"
#include "Views/Sidebar/SearchResultList.h"
#include "Views/Sidebar/SearchResultsModel.h"
#include "Views/Sidebar/SidebarDivider.h"

#include <QHideEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStackedLayout>
#include <QVBoxLayout>

ProjectSearchView::ProjectSearchView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("projectSearchView"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    auto* fieldRow = new QWidget(this);
    auto* fieldLayout = new QVBoxLayout(fieldRow);
    fieldLayout->setContentsMargins(8, 8, 8, 8);
    m_field = new QLineEdit(fieldRow);
    m_field->setObjectName(QStringLiteral("projectSearchField"));
    m_field->setPlaceholderText(QStringLiteral("Search in files"));
    m_field->setClearButtonEnabled(false);
    connect(m_field, &QLineEdit::returnPressed, this, &ProjectSearchView::performSearch);
    fieldLayout->addWidget(m_field);
    // Says that a search goes on, for as long as it does (hits may come late, or never).
    m_searching = Labels::plain(QStringLiteral("Searching…"), fieldRow);
    m_searching->setObjectName(QStringLiteral("projectSearchProgress"));
    Labels::useSecondaryColour(m_searching);
    m_searching->hide();
    fieldLayout->addWidget(m_searching);
    layout->addWidget(fieldRow);
    layout->addWidget(makeSidebarDivider(this));

    auto* pagesHost = new QWidget(this);
    // Two pages: the label, which is also the blank page while a search runs, and the list;
    // syncPage chooses between them.
    m_pages = new QStackedLayout(pagesHost);
    m_noResults = Labels::plain(QStringLiteral("No results"), pagesHost);
    m_noResults->setAlignment(Qt::AlignCenter);
    Labels::useSecondaryColour(m_noResults);
    m_pages->addWidget(m_noResults);

    m_results = new SearchResultsModel(this);
    m_list = new SearchResultList(pagesHost);
    m_list->setObjectName(QStringLiteral("projectSearchResults"));
    m_list->setModel(m_results);
    m_list->setItemDelegate(new SearchResultDelegate(m_list));
    m_list->setFrameShape(QFrame::NoFrame);
    m_list->setAutoFillBackground(false);
    m_list->viewport()->setAutoFillBackground(false);
    // A row without a file URL opens nothing.
    connect(m_list, &SearchResultList::clicked, this, [this](const QModelIndex& index) {
        const QUrl url = index.data(SearchResultsModel::FileURLRole).toUrl();
        if (!url.isEmpty())
            m_state.openFile(url);
    });
    m_pages->addWidget(m_list);
    layout->addWidget(pagesHost, 1);

    m_search = new ProjectSearch(this);
    // Each batch goes in as one insertion; syncPage then leaves the empty page once the first row
    // exists.
    connect(m_search, &ProjectSearch::resultsFound, this, [this](const SearchHits& hits) {
        m_results->append(hits);
        syncPage();
    });
    connect(m_search, &ProjectSearch::finished, this, &ProjectSearchView::syncPage);
    // Starts on the page that suits the still empty model.
    syncPage();
}

ProjectSearchView::~ProjectSearchView() {
    // Cancelled in the destructor's body, so the search is stopped while the view and its child
    // model still exist.
    m_search->cancel();
}

void ProjectSearchView::performSearch() {
    const std::optional<QUrl> project = m_state.currentProject();
    if (!project || !project->isLocalFile())
        return;                            // the results stay
    const QString query = m_field->text(); // as typed: a single space is a query
    if (query.isEmpty())
        return;
    // Cancel, clear, then set the query: the model holds only the new query's hits, and rowText
    // finds each match with the new query's matcher.
    m_search->cancel();
    m_results->clear();
    m_results->setQuery(query);
    // The first call shows the empty page while nothing runs; the second, after start, shows
    // "Searching…" and blanks the label's text.
    syncPage();
    m_search->start(project->toLocalFile(), query);
    syncPage();
}

void ProjectSearchView::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    // Taken off screen by the sidebar (not by minimising the window): stop reading.
    if (!event->spontaneous()) {
        m_search->cancel();
        syncPage();
    }
}

void ProjectSearchView::syncPage() {
    const bool running = m_search->isRunning();
    m_searching->setVisible(running);
    // "No results" only once a search has ended with none (or before the first one).
    m_noResults->setText(running ? QString() : QStringLiteral("No results"));
    // Example: running with 0 rows shows the blank empty page, ended with 0 rows shows "No
    // results", and any rows show the list.
    m_pages->setCurrentWidget(m_results->rowCount() == 0 ? static_cast<QWidget*>(m_noResults) : m_list);
}
