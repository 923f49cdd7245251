#include "GitService.h"

GitService::GitService(QObject* parent) : QObject(parent) {}
