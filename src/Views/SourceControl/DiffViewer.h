#pragma once

#include "Features/SourceControl/DiffModel.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <functional>

class QPlainTextEdit;

// Shows the text of a unified diff as git printed it, one block per file and hunk, with
// an optional action on every hunk (the diff sheet stages or unstages one hunk with it).
class DiffViewer : public QWidget {
    Q_OBJECT
public:
    // Called with the hunk's file and the hunk's 0-based position in that file's hunks.
    using HunkAction = std::function<void(const DiffFile& file, int hunkIndex)>;

    explicit DiffViewer(QWidget* parent = nullptr);

    // No action: no hunk carries a button.
    void setHunkAction(HunkAction action, const QString& label = QStringLiteral("Stage hunk"));
    // The diff exactly as git printed it (bytes, not re-encoded text).
    void setDiffText(const QByteArray& diff);
    QByteArray diffText() const { return m_diff; }
    // Shown until the next setDiffText.
    void showLoading();

private:
    QByteArray m_diff;
    HunkAction m_action;
    QString m_actionLabel = QStringLiteral("Stage hunk");
    QPlainTextEdit* m_text = nullptr;
};
