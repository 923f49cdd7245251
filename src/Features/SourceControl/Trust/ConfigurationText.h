#pragma once

#include "RepositoryPrograms.h"

// Reading configuration files as git does, without letting git read anything else.
namespace RepositoryPrograms {

struct SplitKey {
    QString section, subsection, name;
};

// A key as `git config --list` writes it, split at its first and last dot.
SplitKey splitRepoProgramKey(const QString& key);

// Runs git for reading a configuration given on its standard input; it runs from the root
// folder, so it finds no repository and reads no file of its own.
Assessment::Answer listConfiguration(const QByteArray& bytes);

// The entries of `git config --list -z` output, each with the scope "local".
QList<ConfigEntry> entriesOf(const QByteArray& output);

} // namespace RepositoryPrograms
