#pragma once

#include "Features/SourceControl/GitRecords.h"

#include <QAbstractListModel>
#include <QList>
#include <vector>

// The Changes tab's two lists as one flat list: the "STAGED" header and every entry with
// a staged change, then the "CHANGES" header and every entry with a working-tree change,
// each in the status order. A file changed on both sides is listed twice.
class FileStatusListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role { kindRole = Qt::UserRole + 1, pathRole, stagedRole, letterRole, colorRole };
    enum class Kind { header, file };

    explicit FileStatusListModel(QObject* parent = nullptr);

    void setStatus(const QList<GitFileStatus>& status);
    const QList<GitFileStatus>& status() const { return m_status; }

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;

    Kind kind(int row) const;
    // The status entry of a file row.
    const GitFileStatus& entry(int row) const;
    bool isStagedRow(int row) const;

private:
    struct Row {
        Kind kind;
        bool staged; // the list it belongs to
        int entry;   // index into m_status; -1 for a header
    };
    QList<GitFileStatus> m_status;
    std::vector<Row> m_rows;
};
