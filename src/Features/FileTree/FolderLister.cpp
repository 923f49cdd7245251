#include "FolderLister.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace FolderLister {

namespace {

QThreadPool& pool() {
    static QThreadPool* threads = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        return p;
    }();
    return *threads;
}

} // namespace

void list(const QByteArray& folderPath, QObject* receiver, std::function<void(FolderListing&)> done) {
    list(folderPath, receiver, {}, std::move(done));
}

void list(const QByteArray& folderPath, QObject* receiver, std::function<void(FolderListing&)> prepare,
          std::function<void(FolderListing&)> done) {
    QPointer<QObject> guard(receiver);
    pool().start([folderPath, guard, prepare = std::move(prepare), done = std::move(done)] {
        FolderListing listing = listFolder(folderPath);
        if (prepare)
            prepare(listing);
        // Handed to the application object, which outlives every receiver; the guard is
        // only looked at on the main thread.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [guard, done, listing = std::move(listing)]() mutable {
                if (guard)
                    done(listing); // the receiver may take the items
            },
            Qt::QueuedConnection);
    });
}

void release(std::shared_ptr<void> doomed) {
    if (!doomed)
        return;
    pool().start([doomed = std::move(doomed)]() mutable { doomed.reset(); });
}

} // namespace FolderLister
