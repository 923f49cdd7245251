#pragma once

#include "ConfigurationText.h"
#include "FileFacts.h"
#include "RepositoryPrograms.h"
#include "ShownText.h"

#include <QCryptographicHash>
#include <functional>

namespace RepositoryPrograms {

// Files larger than this are not read: no real configuration or gitdir file comes near it.
constexpr qint64 largestConfigFile = 4 * 1024 * 1024;
// The largest index whose submodules are looked for.
constexpr qint64 largestIndex = 1024 * 1024 * 1024;
// How many entries of the git folders are looked at before giving up.
constexpr int largestGitFolderWalk = 200000;
// git itself follows includes ten deep.
constexpr int deepestInclude = 10;
// How deep submodules of submodules and local remotes are followed.
constexpr int deepestNesting = 16;
// How many repositories one look examines at most.
constexpr int mostRepositories = 256;

// One look at a folder's repository and every repository git can enter from it. Each rule is
// a member defined in a file of its own, named after the rule.
class Examiner {
public:
    Examiner(const QString& root, const Assessment* previous) : m_root(root), m_previous(previous) {}

    Assessment run();

private:
    // A repository git can enter: the folder's own, a submodule's, a local remote's.
    struct Repository {
        QString where;          // put before each line about it: "" or "submodule \"s\": "
        QString workTree;       // empty for a bare repository
        QString gitDir;         // links resolved
        QString common;         // where the shared part is kept (gitDir unless commondir names one)
        QString home;           // the folder everything of it must stay in
        bool submodule = false; // git keeps a submodule's core.worktree, inside the folder
        bool remote = false;    // reached as a remote: git goes into neither its remotes nor submodules
        QList<ConfigEntry> config;
    };

    // A path as the list shows it: from the folder where it is inside, else whole.
    QString shownPath(const QString& path) const {
        if (path != m_root && inside(path, m_root))
            return quoted(path.mid(m_root.size() + (m_root == u"/" ? 0 : 1)));
        return quoted(path);
    }
    void note(const QString& line) {
        if (!m_unusual.contains(line))
            m_unusual.append(line);
    }

    // Every rule, for one repository, then the repositories it leads to.
    void examine(Repository repository, int depth);
    // The common folder `gitDir` shares (itself when none is named); listed when outside home.
    QString commonFolder(const Repository& repository);

    // ConfigurationRule: one configuration file and what it includes, into `into`.
    void readConfig(const QString& path, const Repository& repository, int depth, QList<ConfigEntry>* into);
    // GitFolderRule: every name of `folder` read as bytes (object store included): names that
    // are not UTF-8, links leading out of `home`, entries that are not files or folders.
    void walkGitFolder(const QString& folder, const QString& where, const QString& home);
    // HooksRule
    void checkHooks(const QString& folder, const QString& where);
    // AlternatesRule
    void checkAlternates(const QString& objects, const QString& where, const QString& home);
    // LinkedWorkTreesRule: the linked work trees kept in `common`; git reads and writes in each.
    void checkLinkedWorkTrees(const QString& common, const QString& where, const QString& home);
    // InstructionListsRule: the lists of an operation in progress, each command that runs a program.
    void checkInstructionLists(const QString& gitDir, const QString& where);
    // RemotesRule: every remote's address (local ones followed and examined) and fetch refspec.
    void checkRemotes(const Repository& repository, int depth);
    // SubmodulesRule: the submodules of `repository` (from .gitmodules, its index and its
    // modules folder), each examined in turn.
    void followSubmodules(const Repository& repository, int depth);
    QStringList submodulePaths(const Repository& repository);
    QByteArray gitlinksOf(const QString& index, const Repository& repository);

    // git's answer to `key`, asked again only when `stamp` differs from the last time.
    Assessment::Answer ask(const QString& key, const QByteArray& stamp,
                           const std::function<Assessment::Answer()>& asking) {
        if (m_previous) {
            const auto kept = m_previous->answers.constFind(key);
            if (kept != m_previous->answers.cend() && kept->stamp == stamp) {
                m_answers.insert(key, *kept);
                return *kept;
            }
        }
        Assessment::Answer answer = asking();
        answer.stamp = stamp;
        m_answers.insert(key, answer);
        return answer;
    }
    QList<ConfigEntry> configFromBytes(const QByteArray& bytes, bool* readable, QString* error) {
        const Assessment::Answer answer =
            ask(QStringLiteral("config:") +
                    QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex()),
                bytes, [&] { return listConfiguration(bytes); });
        *readable = answer.succeeded;
        if (!answer.succeeded) {
            *error = QString::fromUtf8(answer.output).section(u'\n', 0, 0);
            return {};
        }
        return entriesOf(answer.output);
    }

    QString m_root;
    const Assessment* m_previous = nullptr;
    QHash<QString, Assessment::Answer> m_answers;
    QStringList m_unusual;
    QStringList m_examinedGitDirs;
    int m_walked = 0;
};

} // namespace RepositoryPrograms
