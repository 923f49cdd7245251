// The menu bar is reached from the keyboard: Alt and a title's mnemonic letter open that
// menu, and F10 opens the first one.
#include "Eventually.h"
#include "Views/MainMenu.h"
#include "Views/MainWindow.h"
#include "views/TestState.h"

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// name becomes the suffix of the test's name; key and modifiers are sent to the window, and opens
// names the menu expected to become visible.
struct MenuKeyCase {
    const char* name;
    Qt::Key key;
    Qt::KeyboardModifiers modifiers;
    MenuId opens;
};

class MenuKeys : public testing::TestWithParam<MenuKeyCase> {};

// The window must be active before the key reaches its menu bar; the menu is closed at the end so
// no popup outlives the test.
TEST_P(MenuKeys, openTheirMenu) {
    kelvotest::TestState t;
    MainWindow window(t.state, {});
    window.show();
    window.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    QMenu* menu = window.mainMenu()->menu(GetParam().opens);
    ASSERT_NE(menu, nullptr);
    QTest::keyClick(&window, GetParam().key, GetParam().modifiers);
    ASSERT_EVENTUALLY(menu->isVisible());
    menu->close();
}

const MenuKeyCase menuKeyCases[] = {
    {"altF_file", Qt::Key_F, Qt::AltModifier, MenuId::file},
    {"altE_edit", Qt::Key_E, Qt::AltModifier, MenuId::edit},
    {"altI_find", Qt::Key_I, Qt::AltModifier, MenuId::find},
    {"f10_firstMenu", Qt::Key_F10, Qt::NoModifier, MenuId::file},
};

// Names each case by its name field, for example Cases/MenuKeys.openTheirMenu/f10_firstMenu.
INSTANTIATE_TEST_SUITE_P(Cases, MenuKeys, testing::ValuesIn(menuKeyCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
