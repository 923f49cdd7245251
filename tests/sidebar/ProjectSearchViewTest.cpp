// The Search tab as a user meets it: what it says while a search runs and after, and a
// hit in a file whose name is not UTF-8.
#include "Views/Sidebar/ProjectSearchView.h"
#include "App/AppState.h"
#include "App/FilePanels.h"
#include "Eventually.h"
#include "Features/ProjectSearch/HitStore.h"
#include "Features/ProjectSearch/LineSearch.h"
#include "Features/ProjectSearch/ProjectSearch.h"
#include "NoPanels.h"
#include "QtPrinters.h"
#include "Services/PathUtilities.h"
#include "Services/UserDefaults.h"
#include "Style/Fonts.h"
#include "TestEnvironment.h"
#include "Views/Sidebar/SearchResultDelegate.h"
#include "Views/Sidebar/SearchResultList.h"
#include "Views/Sidebar/SearchResultsModel.h"

#include <QAbstractEventDispatcher>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTest>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

using kelvotest::writeFile;

namespace {

struct Fixture {
    QTemporaryDir dir{kelvotest::testHome() + "/search-view-XXXXXX"};
    QString project = dir.path() + "/project";
    UserDefaults defaults{dir.path() + "/preferences.ini"};
    NoPanels panels;
    AppState state{defaults, &panels};
    ProjectSearchView view{state};

    Fixture() {
        writeFile(project + "/a.txt", "needle\nhay\n");
        state.setCurrentProject(QUrl::fromLocalFile(project));
        view.resize(300, 600);
        view.show();
    }
    void search(const QString& query) {
        view.field()->setText(query);
        QTest::keyClick(view.field(), Qt::Key_Return);
    }
    bool saysNoResults() const {
        return view.noResultsLabel()->isVisible() && view.noResultsLabel()->text() == "No results";
    }
};

} // namespace

TEST(ProjectSearchView, saysItIsSearchingUntilTheSearchEndsAndNoResultsOnlyAfter) {
    Fixture f;
    EXPECT_FALSE(f.view.searchingLabel()->isVisible());

    for (const QString& query : {QStringLiteral("nothing-like-this"), QStringLiteral("NEEDLE")}) {
        SCOPED_TRACE(query.toStdString());
        f.search(query);
        // Started, nothing handed over yet: searching, and no "No results".
        ASSERT_TRUE(f.view.search()->isRunning());
        EXPECT_TRUE(f.view.searchingLabel()->isVisible());
        EXPECT_EQ(f.view.searchingLabel()->text(), "Searching…");
        EXPECT_FALSE(f.saysNoResults());
        ASSERT_EVENTUALLY(!f.view.search()->isRunning());
        EXPECT_FALSE(f.view.searchingLabel()->isVisible());
    }
    EXPECT_EQ(f.view.results()->rowCount(), 1);
    EXPECT_TRUE(f.view.list()->isVisible());

    f.search("nothing-like-this");
    ASSERT_EVENTUALLY(!f.view.search()->isRunning());
    EXPECT_TRUE(f.saysNoResults());

    // Taken off screen while running: it stops, and says nothing is going on.
    f.search("needle");
    f.view.hide();
    EXPECT_FALSE(f.view.search()->isRunning());
    f.view.show();
    EXPECT_FALSE(f.view.searchingLabel()->isVisible());
}

TEST(ProjectSearchView, aHitInAFileWhoseNameIsNotUtf8OpensThatFile) {
    Fixture f;
    const QByteArray native = QFile::encodeName(f.project) + "/caf\xE9.txt";
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::write(fd, "the needle in Latin-1 land\n", 27), 27);
    ::close(fd);
    // A file with the name's U+FFFD copy must not be what opens.
    writeFile(f.project + u"/caf\uFFFD.txt"_qs, "the needle in the wrong file\n");

    f.search("latin-1");
    ASSERT_EVENTUALLY(!f.view.search()->isRunning());
    ASSERT_EQ(f.view.results()->rowCount(), 1);
    const QModelIndex hit = f.view.results()->index(0);
    EXPECT_EQ(hit.data(SearchResultsModel::FileNameRole).toString(), u"caf\uFFFD.txt"_qs);
    const QUrl url = hit.data(SearchResultsModel::FileURLRole).toUrl();
    EXPECT_EQ(PathUtilities::nativePath(url), native);

    f.view.list()->scrollTo(hit);
    QTest::mouseClick(f.view.list()->viewport(), Qt::LeftButton, {}, f.view.list()->visualRect(hit).center());
    ASSERT_NE(f.state.currentDocument(), nullptr);
    EXPECT_EQ(f.state.currentDocument()->content(), "the needle in Latin-1 land\n");
    EXPECT_EQ(PathUtilities::nativePath(f.state.currentDocument()->fileURL()), native);
}

TEST(PathUtilities, fileURLsKeepTheRealBytesOfAName) {
    QTemporaryDir dir(kelvotest::testHome() + "/names-XXXXXX");
    // Names with a text form give the same URL as QUrl::fromLocalFile.
    for (const QString& name :
         {u"a b.txt"_qs, u"café.txt"_qs, u"100%.txt"_qs, u"x#y?.txt"_qs, u"[a].txt"_qs}) {
        const QString path = dir.path() + "/" + name;
        EXPECT_EQ(PathUtilities::fileURL(QFile::encodeName(path)), QUrl::fromLocalFile(path))
            << name.toStdString();
        EXPECT_EQ(PathUtilities::nativePath(QUrl::fromLocalFile(path)), QFile::encodeName(path));
    }
    const QByteArray latin1 = QFile::encodeName(dir.path()) + "/caf\xE9 %41.txt";
    const QUrl url = PathUtilities::fileURL(latin1);
    EXPECT_TRUE(url.isLocalFile());
    EXPECT_EQ(PathUtilities::nativePath(url), latin1);
    EXPECT_EQ(PathUtilities::nativePath(QUrl(url.toString(QUrl::FullyEncoded))), latin1); // as stored
}

// Taking in a batch must not copy or decode its hits one by one (that work grew with the
// batch and stalled the window at a million hits): the model keeps the batches it was handed,
// finds rows across batches of any size, and decodes a hit's text only for a row asked for.
TEST(SearchResultsModel, keepsEachBatchAsHandedOverAndDecodesOnlyTheRowsAskedFor) {
    HitStore store;
    SearchResultsModel model;
    const qint64 decodedBefore = SearchHits::excerptsDecoded();
    int row = 0;
    for (int size : {1, 3, 2000, 1, 7}) {
        store.beginFile("/p/f.txt");
        for (int i = 0; i < size; ++i, ++row)
            store.addHit(row + 1, QByteArray::number(row));
        SearchHits::Builder batch;
        for (const HitRun& run : store.finishFile())
            batch.append(run);
        model.append(batch.take());
    }
    ASSERT_EQ(model.rowCount(), row);
    EXPECT_EQ(SearchHits::excerptsDecoded(), decodedBefore);
    const int asked[] = {0, 1, 3, 4, 2003, 2004, 2005, row - 1};
    for (int r : asked) {
        EXPECT_EQ(model.data(model.index(r), SearchResultsModel::MatchLineRole).toString(),
                  QString::number(r));
        EXPECT_EQ(model.data(model.index(r), SearchResultsModel::LineNumberRole).toLongLong(), r + 1);
        EXPECT_EQ(model.data(model.index(r), SearchResultsModel::FileNameRole).toString(), "f.txt");
        EXPECT_EQ(model.data(model.index(r), SearchResultsModel::FileURLRole).toUrl(),
                  QUrl::fromLocalFile("/p/f.txt"));
    }
    EXPECT_EQ(SearchHits::excerptsDecoded(), decodedBefore + qint64(std::size(asked)));
    model.clear();
    EXPECT_EQ(model.rowCount(), 0);
    EXPECT_FALSE(model.data(model.index(0), SearchResultsModel::MatchLineRole).isValid());
}

namespace {

class PaintCounter : public QObject {
public:
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};

} // namespace

// A search with many hits decodes the texts of the rows painted, never those of every hit.
TEST(ProjectSearchView, decodesTheTextsOfThePaintedRowsOnly) {
    Fixture f;
    QByteArray text;
    for (int i = 1; i <= 20000; ++i)
        text += "needle " + QByteArray::number(i) + "\n";
    writeFile(f.project + "/many.txt", text);
    PaintCounter counter;
    f.view.list()->viewport()->installEventFilter(&counter);
    const qint64 before = SearchHits::excerptsDecoded();

    f.search("needle");
    ASSERT_EVENTUALLY(!f.view.search()->isRunning());
    ASSERT_EQ(f.view.results()->rowCount(), 20001);
    QScrollBar* bar = f.view.list()->verticalScrollBar();
    bar->setValue(bar->maximum() / 2);
    QTest::qWait(20);
    const QModelIndex middle = f.view.list()->indexAt({10, 10});
    ASSERT_TRUE(middle.isValid());
    EXPECT_TRUE(middle.data(SearchResultsModel::MatchLineRole).toString().startsWith("needle "));

    const int rowsInView = f.view.list()->viewport()->height() / f.view.list()->rowHeight() + 2;
    EXPECT_GT(counter.paints, 0);
    EXPECT_LE(SearchHits::excerptsDecoded() - before, qint64(counter.paints) * rowsInView + 1);
}

// Rows arrive in many small batches: the scroll range, and with it the scroll bar's repaint,
// follows them once a frame, not once a batch.
TEST(SearchResultList, followsNewRowsWithItsScrollRangeOnceAFrame) {
    SearchResultsModel model;
    SearchResultList list;
    list.setModel(&model);
    list.setItemDelegate(new SearchResultDelegate(&list));
    list.resize(300, 400);
    list.show();
    QScrollBar* bar = list.verticalScrollBar();
    int rangeChanges = 0;
    QObject::connect(bar, &QScrollBar::rangeChanged, [&] { ++rangeChanges; });

    HitStore store;
    for (int batch = 0; batch < 200; ++batch) {
        store.beginFile("/p/f.txt");
        for (int i = 1; i <= 10; ++i)
            store.addHit(batch * 10 + i, "needle");
        SearchHits::Builder hits;
        for (const HitRun& run : store.finishFile())
            hits.append(run);
        model.append(hits.take());
    }
    EXPECT_LE(rangeChanges, 1);
    const int expected = 2000 * list.rowHeight() - list.viewport()->height();
    ASSERT_EVENTUALLY_EQ(bar->maximum(), expected);
    EXPECT_LE(rangeChanges, 2);
}

// A row shows the line as it is, its leading and trailing white space kept, wrapped into
// two lines; only when the match would not show in those lines is the text before it cut (to a
// quarter of a row's line, with "…" where it was cut).
TEST(ProjectSearchView, aRowShowsItsMatchWhereverItIsInTheLine) {
    const int width = 260;
    // The row's font is monospaced: this many characters make one of its lines.
    const int perLine =
        width / QFontMetrics(Fonts::monospaced(Fonts::pixelSize(TextStyle::body))).horizontalAdvance(u'm');
    ASSERT_GE(perLine, 12);
    struct Case {
        const char* name;
        QByteArray line;
        bool cut; // whether the row's text starts with "…"
    };
    const Case cases[] = {
        {"longLineMatchNearTheEnd", QByteArray(3000, 'a') + " needle " + QByteArray(52, 'b'), true},
        {"shortLineMatchAtTheEnd", QByteArray(200, 'c') + "NEEDLE", true},
        {"matchAtTheStart", "needle " + QByteArray(3000, 'd'), false},
        {"shortLine", "  a needle", false},
        {"ordinaryIndentedLine", "    return computeTotal(needle)", false},
        {"trailingBlanks", "\tx = needle   ", false},
        // The match on the second of the row's lines, and just past the first.
        {"matchOnTheSecondLine", QByteArray(perLine + perLine / 2, 'e') + "needle", false},
        {"matchCrossingIntoTheSecondLine", QByteArray(perLine - 3, 'f') + "needle" + QByteArray(20, 'g'),
         false},
        // The match would begin beyond the two lines.
        {"matchBeyondTwoLines", QByteArray(2 * perLine + 4, 'h') + "needle", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Fixture f;
        writeFile(f.project + "/a.txt", c.line + "\n");
        f.search("needle");
        ASSERT_EVENTUALLY(!f.view.search()->isRunning());
        ASSERT_EQ(f.view.results()->rowCount(), 1);
        const QModelIndex hit = f.view.results()->index(0);
        const QString shown = SearchResultDelegate::rowText(hit, width);
        const qsizetype match = shown.indexOf("needle", 0, Qt::CaseInsensitive);
        ASSERT_GE(match, 0) << shown.left(80).toStdString();
        // The match ends within the row's two lines.
        EXPECT_LE(match + 6, 2 * perLine) << shown.left(80).toStdString();
        EXPECT_EQ(shown.startsWith(u'…'), c.cut) << shown.left(80).toStdString();
        const QString line = QString::fromUtf8(c.line).replace(u'\t', "    ");
        if (!c.cut && line.size() < 1000) // the whole line, white space kept (a tab as four blanks)
            EXPECT_EQ(shown, line);
        else if (!c.cut) // a very long line is kept as its start
            EXPECT_TRUE(shown.startsWith(line.left(40)));
        else // the line's own text from a little before the match
            EXPECT_TRUE(QString::fromUtf8(c.line).contains(shown.mid(1, 40)));
    }
}

TEST(LineSearch, rowExcerptCutsBeforeTheMatchOnly) {
    EXPECT_EQ(LineSearch::rowExcerpt(u"abcdefghij", 8, 3), QString::fromUtf16(u"…fghij"));
    EXPECT_EQ(LineSearch::rowExcerpt(u"abcdefghij", 3, 3), "abcdefghij");  // within the lead
    EXPECT_EQ(LineSearch::rowExcerpt(u"abcdefghij", -1, 3), "abcdefghij"); // no match found
    EXPECT_EQ(LineSearch::rowExcerpt(QString::fromUtf16(u"…xxxxxxxmatch…"), 8, 2),
              QString::fromUtf16(u"…xxmatch…")); // an excerpt already: one "…"
    // Never half of a surrogate pair.
    EXPECT_EQ(LineSearch::rowExcerpt(QString::fromUtf16(u"ab😀cdmatch"), 7, 3),
              QString::fromUtf16(u"…cdmatch"));
}
