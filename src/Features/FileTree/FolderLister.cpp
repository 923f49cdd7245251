#include "FolderLister.h"

#include "Services/BackgroundWork.h"

#include <QCoreApplication>
#include <QThreadPool>

namespace FolderLister {

namespace {

QThreadPool& pool() {
    static QThreadPool* threads = [] {
        auto* p = new QThreadPool(QCoreApplication::instance());
        p->setMaxThreadCount(2);
        BackgroundWork::adoptPool(*p);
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
        // The guard is only looked at on the main thread.
        BackgroundWork::toMainThread([guard, done, listing = std::move(listing)]() mutable {
            if (guard)
                done(listing); // the receiver may take the items
        });
    });
}

void release(std::shared_ptr<void> doomed) {
    if (!doomed)
        return;
    pool().start([doomed = std::move(doomed)]() mutable { doomed.reset(); });
}

} // namespace FolderLister
