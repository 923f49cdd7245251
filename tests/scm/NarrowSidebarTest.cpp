// The panel at the sidebar's own width: every field shows its placeholder whole, and a
// remote's URL being edited keeps the row's width.
#include "Eventually.h"
#include "ScmFixture.h"
#include "Views/MainWindowLayout.h"
#include "Views/SourceControl/RemotesTab.h"
#include "Views/SourceControl/SourceControlTab.h"
#include "Views/SourceControl/TabStripButton.h"

#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>

namespace {

using namespace scm;

// The width a field gives its text: inside its frame, its text margins and the two pixels
// QLineEdit keeps free at each side.
int textWidth(const QLineEdit* field) {
    QStyleOptionFrame option;
    option.initFrom(field);
    option.rect = field->rect();
    option.lineWidth =
        field->hasFrame() ? field->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, field) : 0;
    const QRect contents = field->style()->subElementRect(QStyle::SE_LineEditContents, &option, field);
    const QMargins margins = field->textMargins();
    return contents.width() - margins.left() - margins.right() - 4;
}

} // namespace

TEST(NarrowSidebar, fieldsShowTheirPlaceholdersAndTheEditedUrlWhole) {
    Repo repo("narrow");
    repo.write("a.txt", "a\n");
    repo.commitAll("first");
    const QString url = QStringLiteral("https://example.com/team/project.git");
    repo.git({"remote", "add", "origin", url});
    Panel p(repo.path());
    p.view->resize(MainWindowLayout::sidebarIdealWidth, 640);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(p.view.get()));

    int fields = 0;
    for (SourceControlTab tab : SourceControlTabs::all()) {
        QTest::mouseClick(p.view->tabButton(tab), Qt::LeftButton);
        settlePanelGit();
        QCoreApplication::processEvents();
        QWidget* content = p.view->tabContent();
        ASSERT_NE(content, nullptr);
        for (QLineEdit* field : content->findChildren<QLineEdit*>()) {
            if (!field->isVisible() || field->placeholderText().isEmpty())
                continue;
            ++fields;
            EXPECT_LE(field->fontMetrics().horizontalAdvance(field->placeholderText()), textWidth(field))
                << field->placeholderText().toStdString() << " at " << field->width();
        }
    }
    EXPECT_GE(fields, 5); // the new branch, the stash message, the tag's two and the remote's two

    QTest::mouseClick(p.view->tabButton(SourceControlTab::remotes), Qt::LeftButton);
    settlePanelGit();
    auto* remotes = qobject_cast<RemotesTab*>(p.view->tabContent());
    ASSERT_NE(remotes, nullptr);
    remotes->startEditing(QStringLiteral("origin"));
    QCoreApplication::processEvents();
    QLineEdit* editor = remotes->urlEditor(QStringLiteral("origin"));
    ASSERT_NE(editor, nullptr);
    ASSERT_EVENTUALLY(editor->isVisible());
    EXPECT_EQ(editor->text(), url);
    EXPECT_LE(editor->fontMetrics().horizontalAdvance(url), textWidth(editor));
    // Its buttons stay inside the row.
    for (QAbstractButton* button :
         {remotes->saveButton(QStringLiteral("origin")), remotes->cancelButton(QStringLiteral("origin"))}) {
        const QRect inList(button->mapTo(remotes, QPoint(0, 0)), button->size());
        EXPECT_TRUE(remotes->rect().contains(inList)) << button->text().toStdString();
    }
}
