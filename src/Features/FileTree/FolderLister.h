#pragma once

#include "FolderListing.h"

#include <QObject>
#include <QPointer>
#include <functional>

// Lists folders on worker threads of its own (git's background work keeps the shared
// pool). `done` runs on the main thread, and only while `receiver` still exists.
namespace FolderLister {

void list(const QByteArray& nativeFolderPath, QObject* receiver, std::function<void(FolderListing&)> done);

} // namespace FolderLister
