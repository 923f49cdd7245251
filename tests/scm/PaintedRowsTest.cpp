// Long lists paint only what is on screen: 20,000 status entries or 100,000 commits cost
// a screenful of rows per paint and per scroll step.
#include "QtPrinters.h"
#include "Views/SourceControl/CommitRow.h"
#include "Views/SourceControl/FileStatusListModel.h"
#include "Views/SourceControl/FileStatusRow.h"

#include <QCoreApplication>
#include <QListView>
#include <QScrollBar>
#include <gtest/gtest.h>

namespace {

// Rows a viewport of `height` pixels can show, partly cut ones included.
int screenful(int height, int rowHeight) {
    // Two extra rows allow for the partly shown rows at the top and the bottom. For example, a
    // 500-pixel viewport with 24-pixel rows allows 20 + 2 = 22.
    return height / rowHeight + 2;
}

// repaint() paints the viewport straight away, so the delegate's count covers this paint.
void paintNow(QListView& view) {
    view.viewport()->repaint();
    QCoreApplication::processEvents();
}

// Uniform item sizes let the view take one row's size for every row instead of measuring each of
// them. The caller owns the view that is returned.
QListView* makeView(QAbstractItemModel& model, QAbstractItemDelegate& delegate) {
    auto* view = new QListView;
    view->setUniformItemSizes(true);
    view->setModel(&model);
    view->setItemDelegate(&delegate);
    view->resize(360, 500);
    view->show();
    QCoreApplication::processEvents();
    return view;
}

} // namespace

// 20,000 entries in 100 folders, each with an unstaged change; every third one also has a staged
// change.
TEST(PaintedRows, statusListPaintsOnlyVisibleRows) {
    QList<GitFileStatus> status;
    for (int i = 0; i < 20000; ++i) {
        GitFileStatus entry;
        entry.path = QStringLiteral("dir%1/file%2.txt").arg(i % 100).arg(i);
        entry.staged = i % 3 == 0 ? std::optional(GitFileChange::modified) : std::nullopt;
        entry.unstaged = GitFileChange::modified;
        status.append(entry);
    }
    FileStatusListModel model;
    model.setStatus(status);
    FileStatusRow rows;
    std::unique_ptr<QListView> view(makeView(model, rows));
    // The upper bound on rows painted in one paint.
    const int most = screenful(view->viewport()->height(), FileStatusRow::rowHeight);

    // The count is reset before each paint so that only that paint's rows are counted.
    rows.resetPaintCount();
    paintNow(*view);
    EXPECT_GT(rows.paintedFileRows(), 0);
    EXPECT_LE(rows.paintedFileRows(), most);

    for (int step = 0; step < 5; ++step) {
        rows.resetPaintCount();
        // Each step scrolls 40 rows further down.
        view->verticalScrollBar()->setValue(view->verticalScrollBar()->value() +
                                            40 * FileStatusRow::rowHeight);
        paintNow(*view);
        EXPECT_LE(rows.paintedFileRows(), most) << step;
    }
}

// 100,000 commits whose ids are i written as 40 zero-padded hexadecimal digits.
TEST(PaintedRows, commitListPaintsOnlyVisibleRows) {
    QList<GitCommit> commits;
    for (int i = 0; i < 100000; ++i)
        commits.append({QStringLiteral("%1").arg(i, 40, 16, QChar('0')), "Author", "2026-01-01", "Summary"});
    CommitListModel model;
    model.setCommits(commits);
    CommitRow rows(model);
    std::unique_ptr<QListView> view(makeView(model, rows));
    const int most = screenful(view->viewport()->height(), CommitRow::rowHeight);

    rows.resetPaintCount();
    paintNow(*view);
    EXPECT_GT(rows.paintedRows(), 0);
    EXPECT_LE(rows.paintedRows(), most);
    rows.resetPaintCount();
    // Jumps straight to the end; the paint there must still cover only one screenful.
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    paintNow(*view);
    EXPECT_LE(rows.paintedRows(), most);
}
