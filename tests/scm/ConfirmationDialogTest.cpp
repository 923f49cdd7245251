// The panel's questions keep their buttons in the order asked for, whatever order the
// desktop gives dialog buttons, and answer by index.
#include "Views/SourceControl/ConfirmationDialog.h"

#include <QApplication>
#include <QLabel>
#include <QProxyStyle>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

// Dialog buttons laid out the way GNOME and XFCE order them.
class GnomeButtonOrder : public QProxyStyle {
public:
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonLayout)
            return 3; // QDialogButtonBox::GnomeLayout
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

ConfirmationRequest deleteRequest() {
    ConfirmationRequest request;
    request.title = "Delete branch <b>old</b>?";
    request.buttons = {{"Delete (safe)", ConfirmationButton::Role::destructive},
                       {"Force delete (-D)", ConfirmationButton::Role::destructive},
                       {"Cancel", ConfirmationButton::Role::cancel}};
    return request;
}

QStringList leftToRight(const ConfirmationDialog& dialog) {
    QList<QPushButton*> buttons = dialog.buttons();
    std::sort(buttons.begin(), buttons.end(),
              [](QPushButton* a, QPushButton* b) { return a->geometry().x() < b->geometry().x(); });
    QStringList texts;
    for (QPushButton* b : buttons)
        texts << b->text();
    return texts;
}

} // namespace

TEST(ConfirmationDialog, buttonsStandInTheOrderAskedOnEveryDesktop) {
    GnomeButtonOrder gnome;
    ConfirmationDialog dialog(deleteRequest());
    dialog.setStyle(&gnome);
    dialog.show();
    EXPECT_EQ(leftToRight(dialog), QStringList({"Delete (safe)", "Force delete (-D)", "Cancel"}));
    // The title is plain text, and Return is Cancel's when no default is asked for.
    EXPECT_EQ(dialog.findChild<QLabel*>("confirmationTitle")->textFormat(), Qt::PlainText);
    EXPECT_TRUE(dialog.buttons()[2]->isDefault());
    EXPECT_FALSE(dialog.buttons()[0]->isDefault());
}

TEST(ConfirmationDialog, answersWithTheIndexOfThePressedButton) {
    struct Case {
        const char* name;
        int press; // -1: Escape
        int expected;
    };
    for (const Case c :
         {Case{"safe", 0, 0}, Case{"force", 1, 1}, Case{"cancel", 2, 2}, Case{"escape", -1, 2}}) {
        SCOPED_TRACE(c.name);
        // Through the panel's seam, with the dialog run modally as the user meets it.
        struct Seam : SourceControlDialogs {
            bool confirm(const Confirmation&, QWidget*) override { return false; }
            void copyToClipboard(const QString&) override {}
        } seam;
        QTimer::singleShot(0, [c] {
            auto* dialog = qobject_cast<ConfirmationDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            if (c.press < 0)
                QTest::keyClick(dialog, Qt::Key_Escape);
            else
                dialog->buttons()[c.press]->click();
        });
        EXPECT_EQ(seam.ask(deleteRequest(), nullptr), c.expected);
    }

    ConfirmationRequest merge;
    merge.title = "Merge dev into main?";
    merge.buttons = {{"Merge", ConfirmationButton::Role::normal},
                     {"Cancel", ConfirmationButton::Role::cancel}};
    merge.defaultButton = 0;
    ConfirmationDialog dialog(merge);
    dialog.show();
    EXPECT_EQ(leftToRight(dialog), QStringList({"Merge", "Cancel"}));
    EXPECT_TRUE(dialog.buttons()[0]->isDefault());
}
