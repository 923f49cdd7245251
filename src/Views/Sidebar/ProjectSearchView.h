#pragma once

#include "Views/Sidebar/SearchResultList.h"

#include <QWidget>

class AppState;
class ProjectSearch;
class QLineEdit;
class QStackedLayout;
class QLabel;

class SearchResultsModel;

// The Search tab: a query field and the lines of the project's files that hold the
// query. Return searches (typing alone does not); hits arrive while the search runs,
// "Searching…" stands until it ends, and a click opens the hit's file. Leaving the tab or hiding the sidebar
// cancels it.
class ProjectSearchView : public QWidget {
    Q_OBJECT
public:
    explicit ProjectSearchView(AppState& state, QWidget* parent = nullptr);
    ~ProjectSearchView() override;

    QLineEdit* field() const { return m_field; }
    SearchResultList* list() const { return m_list; }
    QLabel* noResultsLabel() const { return m_noResults; }
    // "Searching…", shown while a search runs.
    QLabel* searchingLabel() const { return m_searching; }
    SearchResultsModel* results() const { return m_results; }
    ProjectSearch* search() const { return m_search; }

    void performSearch();

protected:
    void hideEvent(QHideEvent* event) override;

private:
    void syncPage();

    AppState& m_state;
    QLineEdit* m_field = nullptr;
    QStackedLayout* m_pages = nullptr;
    QLabel* m_noResults = nullptr;
    QLabel* m_searching = nullptr;
    SearchResultList* m_list = nullptr;
    SearchResultsModel* m_results = nullptr;
    ProjectSearch* m_search = nullptr;
};
