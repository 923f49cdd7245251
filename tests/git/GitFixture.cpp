#include "GitFixture.h"

#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>

namespace gitfixture {

namespace {
QChar letter(const std::optional<GitFileChange>& change) {
    return change ? gitFileChangeLetter(*change) : QChar(u' ');
}
} // namespace

QString newFolder(const QString& name) {
    const QString path = kelvotest::testHome() + QStringLiteral("/") + name + QStringLiteral("-") +
                         QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

Repo::Repo(const QString& name, bool bare) : m_path(newFolder(name)) {
    if (bare)
        git({"init", "-q", "--bare"});
    else
        git({"init", "-q"});
}

Repo Repo::at(const QString& path) {
    Repo repo;
    repo.m_path = path;
    return repo;
}

QByteArray Repo::git(const QStringList& args, int expectedExit) const {
    QByteArray out;
    const int code = kelvotest::runProgram("git", args, m_path, &out);
    EXPECT_EQ(code, expectedExit) << "git " << args.join(' ').toStdString() << ":\n" << out.toStdString();
    return out;
}

int Repo::gitExit(const QStringList& args, QByteArray* out) const {
    return kelvotest::runProgram("git", args, m_path, out);
}

void Repo::write(const QString& relativePath, const QByteArray& bytes) const {
    EXPECT_TRUE(kelvotest::writeFile(m_path + "/" + relativePath, bytes)) << relativePath.toStdString();
}

QByteArray Repo::read(const QString& relativePath) const {
    return kelvotest::readFile(m_path + "/" + relativePath);
}

void Repo::commitAll(const QString& message) const {
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
}

void processQueuedEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

bool waitUntil(const std::function<bool()>& done) {
    for (int round = 0; round < 3000; ++round) {
        if (done())
            return true;
        QCoreApplication::processEvents();
        QTest::qWait(10);
    }
    return done();
}

QStringList statusSummary(const GitService& git) {
    QStringList lines;
    for (const GitFileStatus& s : git.status()) {
        const bool untracked = !s.staged && s.unstaged == GitFileChange::untracked;
        QString line = (untracked ? QStringLiteral("??") : QString(letter(s.staged)) + letter(s.unstaged)) +
                       u' ' + s.path;
        if (s.originalPath)
            line += QStringLiteral(" <-") + *s.originalPath;
        lines << line;
    }
    return lines;
}

} // namespace gitfixture
