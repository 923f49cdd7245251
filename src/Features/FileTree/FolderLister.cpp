#include "FolderLister.h"

#include "Services/BackgroundWork.h"

#include <QThreadPool>

namespace FolderLister {

namespace {

QThreadPool& pool() {
    // Kept by BackgroundWork until the process ends, never by the application: the end waits
    // for it within its bound, and nothing after waits without one.
    static QThreadPool& threads = BackgroundWork::newPool(2);
    return threads;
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
