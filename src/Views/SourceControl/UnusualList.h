#pragma once

#include <QListWidget>
#include <QStringList>

// What is unusual about a repository, one plain line per entry, in a list that scrolls: every
// entry can be reached, however many there are. The lines come from the repository (names,
// values, paths) and are shown as text only, never as markup, each in a row of its own.
class UnusualList : public QListWidget {
    Q_OBJECT
public:
    explicit UnusualList(QWidget* parent = nullptr);

    void setEntries(const QStringList& entries);
    QStringList entries() const;

    QSize sizeHint() const override;
};
