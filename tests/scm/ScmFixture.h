#pragma once

// Throw-away repositories run with the real git, and a source-control panel on a fresh
// application state with scripted questions and clipboard.
#include "App/AppState.h"
#include "Features/SourceControl/GitService.h"
#include "QtPrinters.h"
#include "Style/SystemColors.h"
#include "TestEnvironment.h"
#include "Views/SourceControl/ChangesTab.h"
#include "Views/SourceControl/CommitMessageEdit.h"
#include "Views/SourceControl/ElidedLabel.h"
#include "Views/SourceControl/ErrorLine.h"
#include "Views/SourceControl/FileStatusListModel.h"
#include "Views/SourceControl/FileStatusRow.h"
#include "Views/SourceControl/HistoryTab.h"
#include "Views/SourceControl/SourceControlDialogs.h"
#include "Views/SourceControl/SourceControlView.h"
#include "views/TestState.h"

#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QListView>
#include <QTest>
#include <QUuid>
#include <gtest/gtest.h>
#include <memory>

namespace scm {

inline QString newFolder(const QString& name) {
    const QString path = kelvotest::testHome() + QStringLiteral("/") + name + QStringLiteral("-") +
                         QUuid::createUuid().toString(QUuid::Id128).left(8);
    QDir().mkpath(path);
    return path;
}

struct Repo {
    QString path;

    explicit Repo(const QString& name, bool bare = false) : path(newFolder(name)) {
        git(bare ? QStringList{"init", "-q", "--bare", "-b", "main"}
                 : QStringList{"init", "-q", "-b", "main"});
    }
    QByteArray git(const QStringList& args, int expectedExit = 0) const {
        QByteArray out;
        const int code = kelvotest::runProgram("git", args, path, &out);
        EXPECT_EQ(code, expectedExit) << "git " << args.join(' ').toStdString() << ":\n" << out.toStdString();
        return out;
    }
    QString text(const QStringList& args) const { return QString::fromUtf8(git(args)).trimmed(); }
    void write(const QString& relativePath, const QByteArray& bytes) const {
        EXPECT_TRUE(kelvotest::writeFile(path + "/" + relativePath, bytes));
    }
    QByteArray read(const QString& relativePath) const {
        return kelvotest::readFile(path + "/" + relativePath);
    }
    void commitAll(const QString& message) const {
        git({"add", "-A"});
        git({"commit", "-q", "-m", message});
    }
    // `count` commits on top of HEAD made by fast-import, each changing "log.txt".
    void importCommits(int count) const {
        QByteArray stream;
        QByteArray head;
        const bool born =
            kelvotest::runProgram("git", {"rev-parse", "-q", "--verify", "HEAD"}, path, &head) == 0;
        const QString parent = born ? QString::fromUtf8(head).trimmed() : QString();
        for (int i = 1; i <= count; ++i) {
            const QByteArray body = "commit " + QByteArray::number(i) + "\n";
            const QByteArray message = "commit number " + QByteArray::number(i);
            stream += "commit refs/heads/main\nmark :" + QByteArray::number(i) +
                      "\ncommitter Test <test@example.com> " + QByteArray::number(1700000000 + i) +
                      " +0000\ndata " + QByteArray::number(message.size()) + "\n" + message + "\n";
            if (i == 1 && !parent.isEmpty())
                stream += "from " + parent.toUtf8() + "\n";
            stream += "M 644 inline log.txt\ndata " + QByteArray::number(body.size()) + "\n" + body + "\n";
        }
        QByteArray out;
        EXPECT_EQ(kelvotest::runProgram("git", {"fast-import", "--quiet"}, path, &out, stream), 0)
            << out.toStdString();
        git({"reset", "-q", "--hard", "main"});
    }
};

struct FakeDialogs : SourceControlDialogs {
    QList<Confirmation> asked;
    QList<bool> answers; // taken in order; "Cancel" once they run out
    QStringList copied;

    bool confirm(const Confirmation& confirmation, QWidget*) override {
        asked.append(confirmation);
        return !answers.isEmpty() && answers.takeFirst();
    }
    void copyToClipboard(const QString& text) override { copied.append(text); }
};

// A panel on its own application state, shown in a window of its own.
struct Panel {
    kelvotest::TestState t;
    FakeDialogs dialogs;
    std::unique_ptr<SourceControlView> view;

    explicit Panel(const std::optional<QString>& project = std::nullopt, bool show = true) {
        if (project)
            t.state.setCurrentProject(QUrl::fromLocalFile(*project));
        view = std::make_unique<SourceControlView>(t.state, nullptr, &dialogs);
        view->resize(360, 640);
        if (show)
            view->show();
    }
    ~Panel() {
        view.reset();
        kelvotest::flushDeletes();
    }
    GitService& git() { return t.state.git(); }
    ChangesTab* changes() const { return qobject_cast<ChangesTab*>(view->tabContent()); }
    HistoryTab* history() const { return qobject_cast<HistoryTab*>(view->tabContent()); }
};

// The model row of `path` in the Staged or the Changes list; -1 when it is not listed there.
inline int rowOf(const ChangesTab& tab, const QString& path, bool staged) {
    const FileStatusListModel& model = *tab.model();
    for (int row = 0; row < model.rowCount(); ++row) {
        if (model.kind(row) == FileStatusListModel::Kind::file && model.isStagedRow(row) == staged &&
            model.entry(row).path == path)
            return row;
    }
    return -1;
}

// Clicks a row of the file list: on one of its buttons, or (no action) on the row itself.
inline void clickRow(ChangesTab& tab, const QString& path, bool staged,
                     std::optional<FileStatusRow::Action> action = std::nullopt) {
    const int row = rowOf(tab, path, staged);
    ASSERT_GE(row, 0) << path.toStdString();
    QListView& list = *tab.fileList();
    const QModelIndex index = tab.model()->index(row);
    list.scrollTo(index);
    const QRect rect = list.visualRect(index);
    QPoint at = rect.center();
    if (action) {
        at = {};
        for (const FileStatusRow::Button& button : FileStatusRow::buttons(rect, staged)) {
            if (button.action == *action)
                at = button.rect.center();
        }
        ASSERT_FALSE(at.isNull());
    }
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, at);
}

inline void processEvents() {
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

} // namespace scm
