// While a large text is written beside the window, its tab says so, and stops saying so
// when the write has ended.
#include "Eventually.h"
#include "Features/OpenFiles/OpenFilesOnDisk.h"
#include "Services/TextFiles.h"
#include "Views/MainWindow.h"
#include "Views/TabBar/TabBarView.h"
#include "Views/TabBar/TabItemView.h"
#include "Views/WorkbenchView.h"
#include "views/TestState.h"

#include <QScopeGuard>
#include <QSemaphore>
#include <QTest>
#include <QThread>
#include <QThreadPool>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// The write hook holds back any write off the main thread until go is released, so the tab can be
// checked while the write is still under way.
TEST(SavingTab, saysItIsSavingForAsLongAsTheWriteLasts) {
    kelvotest::TestState t;
    MainWindow window(t.state, {});
    window.show();
    QByteArray big;
    // 60000 numbered lines make the text large, and ASSERT_EVENTUALLY on the document count waits
    // because its open completes later.
    for (int i = 0; i < 60000; ++i)
        big += "print('a line of the large file') # " + QByteArray::number(i) + "\n";
    t.state.openFile(t.file("big.py", big));
    ASSERT_EVENTUALLY_EQ(t.state.documents().size(), 1);
    const DocumentPtr document = t.state.currentDocument();
    document->setContent(QString::fromUtf8(big + "more\n"));
    auto* bar = qobject_cast<TabBarView*>(window.workbench()->tabBar());
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->tabs().size(), 1);
    TabItemView* tab = bar->tabs()[0];

    QSemaphore started;
    QSemaphore go;
    // Every call signals started; off the main thread the call waits for go and then puts the
    // permit back, so each later write passes too, before doing the real write.
    TextFiles::setWriteFunctionForTesting([&](int fd, const void* data, size_t size) {
        started.release();
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            go.acquire();
            go.release();
        }
        return ::write(fd, data, size);
    });
    // However the test ends, the write goes on and the hook goes.
    const auto cleanUp = qScopeGuard([&] {
        // go is released first when the test never did, since waitForDone would otherwise wait on
        // a blocked writer; the hook is removed only after the pool is idle.
        if (go.available() == 0)
            go.release();
        DocumentFiles::pool().waitForDone();
        TextFiles::setWriteFunctionForTesting({});
    });
    t.state.saveCurrentDocument();
    // The tab shows saving as soon as the call returns, before the write has begun.
    EXPECT_TRUE(tab->showsSaving());
    EXPECT_TRUE(tab->accessibleName().contains(QString::fromUtf8("Saving…")));
    ASSERT_EVENTUALLY(started.available() > 0);
    go.release();
    ASSERT_EVENTUALLY(!tab->showsSaving());
    EXPECT_FALSE(document->isModified());
    EXPECT_FALSE(tab->accessibleName().contains(QString::fromUtf8("Saving…")));
}

} // namespace
