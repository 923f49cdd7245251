#include "DiffLoader.h"

#include "Features/SourceControl/GitService.h"

#include <QTimer>

// A plain stand-in: runs git on the main thread and answers on the next turn.
DiffLoader::DiffLoader(GitService& git, QObject* parent) : QObject(parent), m_git(git) {}

void DiffLoader::loadFileDiff(const QString& path, bool staged, Done done) {
    const quint64 generation = ++m_generation;
    const QByteArray text = m_git.diff(path, staged).toUtf8();
    QTimer::singleShot(0, this, [this, generation, text, done = std::move(done)] {
        if (generation == m_generation)
            done(text);
    });
}

void DiffLoader::loadCommit(const QString& sha, Done done) {
    const quint64 generation = ++m_generation;
    const QByteArray text = m_git.showCommit(sha).toUtf8();
    QTimer::singleShot(0, this, [this, generation, text, done = std::move(done)] {
        if (generation == m_generation)
            done(text);
    });
}
