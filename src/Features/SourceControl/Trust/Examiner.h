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
// How many entries of ".git" (outside its object stores) are looked at before giving up.
constexpr int largestGitFolderWalk = 200000;
// git itself follows includes ten deep.
constexpr int deepestInclude = 10;


class Examiner {
public:
    Examiner(const QString& root, const Assessment* previous) : m_root(root), m_previous(previous) {}

    Assessment run();

private:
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
    // Reads one configuration file and what it includes; `where` prefixes each line (a
    // submodule's name), `allowWorkTreeFrom` is the git folder whose core.worktree may point
    // inside the folder (submodules keep theirs there).
    void readConfig(const QString& path, const QString& where, int depth, QList<ConfigEntry>* into,
                    const std::optional<QString>& allowWorkTreeFrom = std::nullopt);
    void walkGitFolder(const QString& folder, const QStringList& objectStores);
    void checkHooks(const QString& folder, const QString& where);
    void checkAlternates(const QString& objects, const QString& where);
    // A repository of a submodule, found at `gitDir` (`name` says where).
    void examineSubmodule(const QString& name, const QString& gitDir);
    // The linked work trees the repository keeps in `common`: git reads and writes in each.
    void checkLinkedWorkTrees(const QString& common, const QString& where);
    QStringList submodulePaths();
    // Reads the configuration of a git folder that ".git" leads to.
    void readElsewhere(const QString& gitDir);
    Assessment finish();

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
    QList<ConfigEntry> m_config;
    QList<Facts::Submodule> m_submodules;
    QStringList m_examinedGitDirs;
    int m_walked = 0;
    bool m_gitMayRun = true; // false once something could make git wait
};

} // namespace RepositoryPrograms
