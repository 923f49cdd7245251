#pragma once

#include "Features/SourceControl/GitService.h"
#include "GitWaiting.h"
#include "QtPrinters.h"
#include "TestRepo.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <functional>

namespace gitfixture {

using kelvotest::newFolder;
using kelvotest::Repo;

// Lets queued work (such as the publication of lastError) run.
void processQueuedEvents();
// Processes events until `done` holds or a generous number of rounds has passed.
bool waitUntil(const std::function<bool()>& done);

// The status entries as "XY path" texts ("<-old" appended for renames), in order.
QStringList statusSummary(const GitService& git);

} // namespace gitfixture
