#pragma once

#include "Features/SourceControl/DiffDocument.h"
#include "Features/SourceControl/DiffModel.h"
#include "Features/SourceControl/DiffRows.h"

#include <QByteArray>
#include <QString>
#include <QWidget>
#include <atomic>
#include <functional>
#include <memory>

class DiffCanvas;
class QLabel;
class QStackedWidget;
class QToolButton;

// Shows the text of a unified diff as git printed it, one block per file and hunk, with
// an optional action on every hunk (the diff sheet stages or unstages one hunk with it).
class DiffViewer : public QWidget {
    Q_OBJECT
public:
    // Called with the hunk's file and the hunk's 0-based position in that file's hunks.
    using HunkAction = std::function<void(const DiffFile& file, int hunkIndex)>;

    explicit DiffViewer(QWidget* parent = nullptr);
    ~DiffViewer() override;

    // No action: no hunk carries a button.
    void setHunkAction(HunkAction action, const QString& label = QStringLiteral("Stage hunk"));
    QString hunkActionLabel() const { return m_actionLabel; }
    // The diff exactly as git printed it (bytes, not re-encoded text). A large text is
    // read on a worker thread ("Loading…" meanwhile). Every hunk starts expanded; with
    // `keepScroll` the view stays where it was (a reload of the same file).
    void setDiffText(const QByteArray& diff, bool keepScroll = false);
    QByteArray diffText() const { return m_diff; }
    // Shown until the next setDiffText.
    void showLoading();
    // No diff, with the reason in place of "No changes".
    void showNoDiff(const QString& reason);
    // The part of a diff read so far (DiffLoader's progress), shown at once; more parts
    // and the whole (setDiffText) follow. Hunk actions pressed meanwhile run once the
    // whole diff is there.
    void showPart(std::shared_ptr<const DiffDocument> part);
    // Whether the text given last is on screen (not "Loading…"), in part or whole.
    bool isReady() const;
    // Whether all of it is (no part of a diff still being read).
    bool isComplete() const;

    DiffViewMode mode() const;
    void setMode(DiffViewMode mode);
    QString filesSummary() const;
    DiffCanvas* canvas() const { return m_canvas; }

    // Texts up to this size are read at once; larger ones on a worker thread.
    static constexpr qsizetype readAtOnceLimit = 256 * 1024;

private:
    void showDocument(std::shared_ptr<const DiffDocument> doc, bool keepScroll);
    void takePart(std::shared_ptr<const DiffDocument> part);
    void showMessage(const QString& text);

    QByteArray m_diff;
    HunkAction m_action;
    QString m_actionLabel = QStringLiteral("Stage hunk");
    QToolButton* m_unified = nullptr;
    QToolButton* m_sideBySide = nullptr;
    QLabel* m_summary = nullptr;
    QStackedWidget* m_stack = nullptr;
    QLabel* m_message = nullptr;
    DiffCanvas* m_canvas = nullptr;
    bool m_ready = true;
    // Bumped by every new text; a read on a worker that finds it changed is dropped.
    std::shared_ptr<std::atomic<quint64>> m_generation = std::make_shared<std::atomic<quint64>>(0);
};
