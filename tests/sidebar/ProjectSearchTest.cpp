// The project search over a real folder: what is read, what is skipped, and the order
// in which hits arrive.
#include "Features/ProjectSearch/ProjectSearch.h"
#include "Eventually.h"
#include "Features/ProjectSearch/FileSearch.h"
#include "Features/ProjectSearch/HitStore.h"
#include "Features/ProjectSearch/ProjectWalker.h"
#include "QtPrinters.h"
#include "Services/MemoryPolicy.h"
#include "TestEnvironment.h"

#include <QAbstractEventDispatcher>
#include <QDir>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

inline void PrintTo(const QStringList& list, std::ostream* os) {
    *os << "[\"" << list.join("\", \"").toStdString() << "\"]";
}
#include <sys/stat.h>
#include <unistd.h>

using kelvotest::writeFile;

namespace {

void link(const QString& target, const QString& at) {
    ASSERT_EQ(::symlink(target.toUtf8().constData(), at.toUtf8().constData()), 0) << at.toStdString();
}

// A project that holds every kind of entry the search must read or pass over.
struct Project {
    QTemporaryDir dir{kelvotest::testHome() + "/search-XXXXXX"};
    QString root = dir.path();

    Project() {
        writeFile(root + "/top.txt", "needle one\nnothing\nNEEDLE two\n");
        writeFile(root + "/src/a/deep.c", "// needle in a comment\r\nint needle;\r\n");
        writeFile(root + "/src/b.md", "no match here\n");
        writeFile(root + "/.hidden/secret.txt", "needle hidden\n");
        writeFile(root + "/src/.dotfile", "needle dotfile\n");
        writeFile(root + "/Pkg.app/Contents/inside.txt", "needle in a package\n");
        writeFile(root + "/invalid.txt", "needle\n\xFF\xFE broken\n");
        QByteArray utf16;
        for (QChar c : QStringLiteral("needle utf16\n")) {
            utf16.append(char(c.unicode() & 0xFF));
            utf16.append(char(c.unicode() >> 8));
        }
        writeFile(root + "/utf16.txt", "\xFF\xFE" + utf16);
        writeFile(root + "/binary.bin", QByteArray("\x00\x01needle\x00\x9F", 11)); // not UTF-8
        writeFile(root + "/nul.dat", QByteArray("\x00\x01needle\x00", 9));         // UTF-8 after all
        link(root + "/src", root + "/src/loop");      // a folder link back up: never entered
        link(root + "/top.txt", root + "/alias.txt"); // a file link: not read
        link(root + "/nowhere", root + "/dangling");
        ::mkfifo((root + "/fifo").toUtf8().constData(), 0600);
    }

    QString path(const QString& relative) const { return root + "/" + relative; }
};

QStringList walkOf(const QString& root) {
    QStringList files;
    walkProject(QFile::encodeName(root), [&](const QByteArray& path) {
        files << QFile::decodeName(path).mid(root.size() + 1);
        return true;
    });
    return files;
}

QStringList describe(const QList<SearchResult>& results, const QString& root) {
    QStringList out;
    for (const SearchResult& r : results)
        out << QStringLiteral("%1:%2:%3")
                   .arg(r.fileURL.toLocalFile().mid(root.size() + 1))
                   .arg(r.lineNumber)
                   .arg(r.matchLine);
    return out;
}

QList<SearchResult> runSearch(const QString& root, const QString& query, int threads,
                              const FileSearchLimits& limits = {}) {
    ProjectSearch search;
    search.setBatchLimit(3); // several deliveries even for a small project
    QList<SearchResult> results;
    QObject::connect(&search, &ProjectSearch::resultsFound, [&](const SearchHits& batch) {
        for (qsizetype i = 0; i < batch.size(); ++i)
            results.append(batch.at(i));
    });
    QSignalSpy finished(&search, &ProjectSearch::finished);
    search.start(root, query, threads, limits);
    EXPECT_TRUE(finished.wait(20000));
    return results;
}

} // namespace

TEST(ProjectSearch, walkEntersFoldersAndPackagesButNotHiddenNamesLinksOrSpecialFiles) {
    Project p;
    QStringList files = walkOf(p.root);
    QStringList sorted = files;
    sorted.sort();
    EXPECT_EQ(sorted, (QStringList{"Pkg.app/Contents/inside.txt", "binary.bin", "invalid.txt", "nul.dat",
                                   "src/a/deep.c", "src/b.md", "top.txt", "utf16.txt"}));
    // A folder's contents come right after it, before its next sibling.
    const auto deep = files.indexOf("src/a/deep.c");
    const auto md = files.indexOf("src/b.md");
    EXPECT_EQ(std::abs(deep - md), 1);
}

TEST(ProjectSearch, findsTheRightHitsInWalkOrderWithAnyNumberOfThreads) {
    Project p;
    QStringList expected;
    for (const QString& file : walkOf(p.root)) {
        if (file == "top.txt")
            expected << "top.txt:1:needle one"
                     << "top.txt:3:NEEDLE two";
        else if (file == "src/a/deep.c")
            expected << "src/a/deep.c:1:// needle in a comment"
                     << "src/a/deep.c:2:int needle;";
        else if (file == "Pkg.app/Contents/inside.txt")
            expected << "Pkg.app/Contents/inside.txt:1:needle in a package";
        else if (file == "nul.dat")
            expected << QStringLiteral("nul.dat:1:") + QString::fromUtf8(QByteArray("\x00\x01needle\x00", 9));
    }
    for (int threads : {1, 2, 4}) {
        const QList<SearchResult> results = runSearch(p.root, "needle", threads);
        EXPECT_EQ(describe(results, p.root), expected) << threads << " threads";
        for (const SearchResult& r : results)
            EXPECT_EQ(r.fileName, r.fileURL.fileName());
    }
}

TEST(ProjectSearch, blocksOfAnySizeGiveTheSameHits) {
    QTemporaryDir dir(kelvotest::testHome() + "/blocks-XXXXXX");
    QByteArray text;
    for (int i = 1; i <= 300; ++i)
        text += (i % 7 == 0 ? "line with Needle \xC3\xA9 " : "plain line ") + QByteArray::number(i) +
                (i % 2 ? "\r\n" : "\n");
    writeFile(dir.path() + "/f.txt", text);
    const QStringList whole = describe(runSearch(dir.path(), "needle", 1), dir.path());
    ASSERT_EQ(whole.size(), 300 / 7);
    EXPECT_EQ(whole.first(), QStringLiteral("f.txt:7:line with Needle é 7"));
    for (qsizetype block : {16, 33, 100, 4096})
        EXPECT_EQ(describe(runSearch(dir.path(), "needle", 1, {block, 1 << 20}), dir.path()), whole) << block;

    // A line longer than the limit makes the whole file be passed over.
    writeFile(dir.path() + "/f.txt", "needle\n" + QByteArray(5000, 'x') + "\n");
    EXPECT_TRUE(runSearch(dir.path(), "needle", 1, {64, 1024}).isEmpty());
    EXPECT_EQ(runSearch(dir.path(), "needle", 1, {64, 8192}).size(), 1);
}

TEST(ProjectSearch, filesSwappedOrRemovedAfterTheWalkAreSkippedWithoutWaiting) {
    Project p;
    std::atomic_bool cancelled{false};
    std::vector<char> buffer;
    const QueryMatcher matcher("needle");
    EXPECT_FALSE(
        searchFile(QFile::encodeName(p.path("fifo")), matcher, cancelled, buffer)); // would block a reader
    EXPECT_FALSE(searchFile(QFile::encodeName(p.path("alias.txt")), matcher, cancelled, buffer));
    EXPECT_FALSE(searchFile(QFile::encodeName(p.path("gone.txt")), matcher, cancelled, buffer));
    EXPECT_FALSE(searchFile(QFile::encodeName(p.path("src")), matcher, cancelled, buffer));
    const auto hits = searchFile(QFile::encodeName(p.path("top.txt")), matcher, cancelled, buffer);
    ASSERT_TRUE(hits);
    EXPECT_EQ(hits->size(), 2);
    cancelled = true;
    EXPECT_FALSE(searchFile(QFile::encodeName(p.path("top.txt")), matcher, cancelled, buffer));
}

TEST(ProjectSearch, cancelStopsDeliveriesAndANewSearchReplacesTheOld) {
    QTemporaryDir dir(kelvotest::testHome() + "/cancel-XXXXXX");
    for (int i = 0; i < 200; ++i)
        writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i), "needle\nhay\n");
    ProjectSearch search;
    search.setBatchLimit(1);
    int delivered = 0;
    QObject::connect(&search, &ProjectSearch::resultsFound, [&](const SearchHits& batch) {
        delivered += int(batch.size());
        if (delivered >= 5)
            search.cancel();
    });
    QSignalSpy finished(&search, &ProjectSearch::finished);
    search.start(dir.path(), "needle", 4);
    ASSERT_EVENTUALLY(!search.isRunning());
    QCoreApplication::processEvents();
    EXPECT_EQ(delivered, 5);
    EXPECT_EQ(finished.count(), 0);

    // A second search over a missing folder ends at once with nothing.
    search.start(dir.path() + "/missing", "needle", 2);
    EXPECT_TRUE(finished.wait(5000));
    EXPECT_EQ(delivered, 5);
}

TEST(ProjectSearch, handsOverAtMostOneBoundedBatchPerTurnOfTheEventLoop) {
    QTemporaryDir dir(kelvotest::testHome() + "/batches-XXXXXX");
    // 40 files of 120 hits each: files with more hits than one batch, and many files.
    QByteArray text;
    for (int i = 0; i < 120; ++i)
        text += "needle " + QByteArray::number(i) + "\n";
    for (int i = 0; i < 40; ++i)
        writeFile(dir.path() + QStringLiteral("/f%1.txt").arg(i, 2, 10, QChar(u'0')), text);

    ProjectSearch search;
    search.setBatchLimit(50);
    // Turns counted by the dispatcher waking up or starting a new pass.
    qint64 turn = 0;
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    const auto c1 = QObject::connect(dispatcher, &QAbstractEventDispatcher::awake, [&] { ++turn; });
    const auto c2 = QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, [&] { ++turn; });
    QList<qsizetype> sizes;
    QList<qint64> turns;
    QObject::connect(&search, &ProjectSearch::resultsFound, [&](const SearchHits& batch) {
        sizes << batch.size();
        turns << turn;
    });
    QSignalSpy finished(&search, &ProjectSearch::finished);
    search.start(dir.path(), "needle", 4);
    ASSERT_TRUE(finished.wait(20000));
    QObject::disconnect(c1);
    QObject::disconnect(c2);

    qsizetype total = 0;
    for (qsizetype size : sizes) {
        EXPECT_GE(size, 1);
        EXPECT_LE(size, 50);
        total += size;
    }
    EXPECT_EQ(total, 40 * 120);
    for (qsizetype i = 1; i < turns.size(); ++i)
        EXPECT_LT(turns[i - 1], turns[i]) << "two batches in one turn at " << i;
}

// Hits keep their text as UTF-8 and are decoded when shown: what is shown must be what
// decoding the file and cutting the line gives, also where an excerpt is cut inside a long
// line of characters of several bytes, and for a U+FEFF that starts a later line.
TEST(ProjectSearch, shownTextsAreTheTextsOfTheDecodedLines) {
    struct Case {
        const char* what;
        QString text;
        QString query;
    };
    QString emoji;
    for (int i = 0; i < 2000; ++i)
        emoji += u"\U0001F600"_qs;
    const Case cases[] = {
        {"two-byte characters, cut inside a window of the line",
         QString(3000, u'é') + "needle" + QString(3000, u'é'), "needle"},
        {"a line of 1,000 to 4,000 bytes, cut", QString(800, u'é') + "needle" + QString(800, u'é'), "needle"},
        {"supplementary characters on both sides", emoji + "needle" + emoji, "needle"},
        {"three-byte characters near the start", "needle" + QString(5000, u'€'), "needle"},
        {"three-byte characters near the end", QString(5000, u'€') + "needle", "needle"},
        {"a query that is not ASCII in a long line", QString(3000, u'ß') + "Straße" + QString(3000, u'x'),
         u"STRASSE"_qs},
        {"U+FEFF starting a later line", u"first ß\n\uFEFFsecond ß\n"_qs, u"ß"_qs},
        {"the file's byte order mark", u"\uFEFFneedle first\nneedle second"_qs, "needle"},
        {"NUL and U+FFFD are text", u"a\u0000b needle \uFFFD"_qs, "needle"},
    };
    QTemporaryDir dir(kelvotest::testHome() + "/shown-XXXXXX");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(dir.path() + "/f.txt", c.text.toUtf8());
        // The reference: the file decoded whole (its byte order mark left out), lines cut.
        const QString decoded = QString::fromUtf8(c.text.toUtf8());
        QStringList expected;
        for (const LineHit& hit : LineSearch::searchText(decoded, QueryMatcher(c.query)))
            expected << QStringLiteral("f.txt:%1:%2").arg(hit.lineNumber).arg(hit.matchLine);
        ASSERT_FALSE(expected.isEmpty());
        EXPECT_EQ(describe(runSearch(dir.path(), c.query, 2), dir.path()), expected);
    }
}

// A file whose fault shows only in a later block has already handed over the hits of the
// blocks before: they must not show, nor spoil the hits kept after them.
TEST(ProjectSearch, aFileFoundInvalidPartWayThroughLeavesNoHits) {
    QTemporaryDir dir(kelvotest::testHome() + "/partway-XXXXXX");
    QByteArray lines;
    for (int i = 1; i <= 40; ++i)
        lines += "needle " + QByteArray::number(i) + "\n";
    writeFile(dir.path() + "/a/good.txt", lines);
    writeFile(dir.path() + "/b/bad.txt", lines + "\xFF\n" + lines);
    writeFile(dir.path() + "/c/good.txt", lines);
    const QStringList got = describe(runSearch(dir.path(), "needle", 1, {64, 1 << 20}), dir.path());
    ASSERT_EQ(got.size(), 80);
    for (const QString& hit : got)
        EXPECT_TRUE(hit.contains("good.txt")) << hit.toStdString();
    EXPECT_TRUE(got.contains("a/good.txt:40:needle 40"));
    EXPECT_TRUE(got.contains("c/good.txt:1:needle 1"));
}

// The store packs hits tightly: records and texts of many files fill each chunk, a file
// runs across chunks, and a file that is dropped (also one that ran into a new chunk) gives
// its room back and leaves the hits kept before and after it as they were.
TEST(HitStore, packsTheHitsOfManyFilesIntoFewChunksAndForgetsDroppedFiles) {
    HitStore store;
    SearchHits::Builder builder;
    QStringList expected;
    qsizetype kept = 0;
    qsizetype added = 0;
    for (int file = 0; file < 40; ++file) {
        const QByteArray path = "/p/f" + QByteArray::number(file) + ".txt";
        const bool drop = file % 4 == 1;
        store.beginFile(path);
        for (int line = 1; line <= (drop ? 30000 : 500); ++line) {
            const QByteArray text = "line " + QByteArray::number(line) + " of " + path + " " +
                                    QByteArray(line % 50, 'x') + "\xC3\xA9";
            store.addHit(line, text);
            added += qsizetype(sizeof(HitRecord)) + text.size();
            if (!drop) {
                expected << QString::fromUtf8(path + ":" + QByteArray::number(line) + ":" + text);
                kept += qsizetype(sizeof(HitRecord)) + text.size();
            }
        }
        if (drop) {
            store.dropFile();
            continue;
        }
        for (const HitRun& run : store.finishFile())
            builder.append(run);
    }
    const SearchHits hits = builder.take();
    QStringList got;
    for (qsizetype i = 0; i < hits.size(); ++i)
        got << QStringLiteral("%1:%2:%3")
                   .arg(QString::fromUtf8(hits.nativePath(i)))
                   .arg(hits.lineNumber(i))
                   .arg(hits.matchLine(i));
    EXPECT_EQ(got, expected);
    // Each hit costs its record and its text; chunks are filled before a new one is made.
    EXPECT_LE(hits.bytesHeld(), kept + 100 * qsizetype(sizeof(HitRun) + sizeof(qsizetype)));
    EXPECT_LE(store.chunksMade(), 2 + added / qsizetype(MemoryPolicy::hugePageSize - 4096));
}
