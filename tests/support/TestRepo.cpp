/*
 * Helpers for tests that drive the real git, through runProgram, in throw-away repositories under
 * the test's home. A failed git call is reported with EXPECT, so the test goes on and still gets
 * git's output back, stderr included.
 */
#include "TestRepo.h"

#include "TestEnvironment.h"

#include <QDir>
#include <QUuid>
#include <gtest/gtest.h>

namespace kelvotest {

QString newFolder(const QString& name) {
    // Eight hex digits of a fresh UUID keep apart two folders made with the same name.
    const QString path = testHome() + QStringLiteral("/") + name + QStringLiteral("-") +
                         QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

Repo::Repo(const QString& name, bool bare) : m_path(newFolder(name)) {
    git(bare ? QStringList{"init", "-q", "--bare", "-b", "main"} : QStringList{"init", "-q", "-b", "main"});
}

// Wraps the folder as it is, without running git init.
Repo Repo::at(const QString& path) {
    Repo repo;
    repo.m_path = path;
    return repo;
}

QByteArray Repo::git(const QStringList& args, int expectedExit) const {
    QByteArray out;
    const int code = runProgram("git", args, m_path, &out);
    EXPECT_EQ(code, expectedExit) << "git " << args.join(' ').toStdString() << ":\n" << out.toStdString();
    return out;
}

int Repo::gitExit(const QStringList& args, QByteArray* out) const {
    return runProgram("git", args, m_path, out);
}

QString Repo::text(const QStringList& args) const {
    return QString::fromUtf8(git(args)).trimmed();
}

void Repo::write(const QString& relativePath, const QByteArray& bytes) const {
    EXPECT_TRUE(writeFile(m_path + "/" + relativePath, bytes)) << relativePath.toStdString();
}

QByteArray Repo::read(const QString& relativePath) const {
    return readFile(m_path + "/" + relativePath);
}

void Repo::commitAll(const QString& message) const {
    git({"add", "-A"});
    git({"commit", "-q", "-m", message});
}

void Repo::importCommits(int count) const {
    QByteArray stream;
    QByteArray head;
    // An unborn branch has no HEAD, so only an existing tip becomes the parent of the first
    // imported commit.
    const bool born = runProgram("git", {"rev-parse", "-q", "--verify", "HEAD"}, m_path, &head) == 0;
    const QString parent = born ? QString::fromUtf8(head).trimmed() : QString();
    for (int i = 1; i <= count; ++i) {
        const QByteArray body = "commit " + QByteArray::number(i) + "\n";
        const QByteArray message = "commit number " + QByteArray::number(i);
        // Each data header gives the byte count that follows; for example, "commit number 1" is 15
        // bytes, giving "data 15". Committer times rise by one second per commit.
        stream += "commit refs/heads/main\nmark :" + QByteArray::number(i) +
                  "\ncommitter Test <test@example.com> " + QByteArray::number(1700000000 + i) +
                  " +0000\ndata " + QByteArray::number(message.size()) + "\n" + message + "\n";
        // Only the first commit needs "from"; each later commit on the same ref follows the one
        // before it in the stream.
        if (i == 1 && !parent.isEmpty())
            stream += "from " + parent.toUtf8() + "\n";
        stream += "M 644 inline log.txt\ndata " + QByteArray::number(body.size()) + "\n" + body + "\n";
    }
    QByteArray out;
    EXPECT_EQ(runProgram("git", {"fast-import", "--quiet"}, m_path, &out, stream), 0) << out.toStdString();
    // fast-import moves only the ref, so a hard reset brings the index and working tree up to
    // main.
    git({"reset", "-q", "--hard", "main"});
}

} // namespace kelvotest
