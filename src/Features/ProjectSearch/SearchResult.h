#pragma once

#include <QString>
#include <QUrl>
#include <QtGlobal>

// One line of a project file that holds the query, as a row shows it. Searches keep hits
// compact (SearchHits) and make this value for one hit when asked. Rows of a list identify
// hits, so a hit carries no id of its own.
struct SearchResult {
    QUrl fileURL;
    QString fileName;         // the last path component of fileURL
    qsizetype lineNumber = 0; // 1-based, counted as the editor counts lines
    QString matchLine;        // the line, or an excerpt of a very long one (see lineExcerpt)
};

Q_DECLARE_TYPEINFO(SearchResult, Q_RELOCATABLE_TYPE);
