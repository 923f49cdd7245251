#pragma once

#include "FolderListing.h"

#include <QObject>
#include <QPointer>
#include <functional>
#include <memory>

// Lists folders on worker threads of its own (git's background work keeps the shared
// pool). `done` runs on the main thread, and only while `receiver` still exists.
namespace FolderLister {

void list(const QByteArray& nativeFolderPath, QObject* receiver, std::function<void(FolderListing&)> done);
// The same, with `prepare` run on the worker right after the listing: whatever the receiver
// does for each entry is done there, so the main thread's share does not grow with the folder.
void list(const QByteArray& nativeFolderPath, QObject* receiver, std::function<void(FolderListing&)> prepare,
          std::function<void(FolderListing&)> done);

// Lets go of `doomed` on a worker thread: freeing a big listing's rows takes time the main
// thread does not have.
void release(std::shared_ptr<void> doomed);

} // namespace FolderLister
