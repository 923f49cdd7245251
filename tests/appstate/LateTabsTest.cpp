// A large file's tab comes in after the call that asked for it: what the user did meanwhile
// decides whether it becomes the current tab, and how it was asked for whether it takes the
// keyboard.
#include "AppStateFixture.h"
#include "Eventually.h"
#include "LargeText.h"

#include <functional>

namespace {

struct LateTabCase {
    const char* name;
    // What the user does while the large file is read (the small one is current).
    std::function<void(AppState&)> meanwhile;
    // The tab current once every file is in.
    const char* current;
};

void PrintTo(const LateTabCase& c, std::ostream* os) {
    *os << c.name;
}

class LateTabs : public AppStateTest, public testing::WithParamInterface<LateTabCase> {};

TEST_P(LateTabs, comeInBehindWhatTheUserTypedIntoOrChose) {
    const QUrl small = makeFile("small.txt", "small\n");
    const QUrl big = makeFile("big.py", kelvotest::largePythonText());
    const QUrl small2 = makeFile("small2.txt", "two\n");
    state->openFile(small);
    state->openFile(big);
    state->openFile(small2); // waits its turn behind the large one
    ASSERT_EQ(state->documents().size(), 1);
    GetParam().meanwhile(*state);
    const DocumentPtr before = state->currentDocument();
    ASSERT_EVENTUALLY_EQ(state->documents().size(), 3 + (GetParam().current == QString("Untitled") ? 1 : 0));
    EXPECT_EQ(state->currentDocument()->displayName(), GetParam().current);
    if (GetParam().current != QString("small2.txt")) // the user's tab stayed
        EXPECT_EQ(state->currentDocument(), before);
    EXPECT_EQ(state->documents()[state->documents().size() - 1]->displayName(), "small2.txt");
}

const LateTabCase lateTabCases[] = {
    // Nothing done: the tabs come as if read at once, the last one asked current.
    {"nothingDone", [](AppState&) {}, "small2.txt"},
    {"typed", [](AppState& s) { s.currentDocument()->setContent("abc" + s.currentDocument()->content()); },
     "small.txt"},
    {"choseItsTab", [](AppState& s) { s.setCurrentDocumentIndex(0); }, "small.txt"},
    {"madeANewTab", [](AppState& s) { s.createNewTab(); }, "Untitled"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LateTabs, testing::ValuesIn(lateTabCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(AppStateTest, aTabAskedToLeaveTheKeyboardLeavesItWheneverItComes) {
    // What the views learn as each tab becomes current: whether it takes the keyboard.
    QList<bool> takes;
    QObject::connect(state.get(), &AppState::currentDocumentChanged, state.get(),
                     [&] { takes << state->currentDocumentTakesKeyboard(); });
    const QUrl small = makeFile("small.txt", "small\n");
    const QUrl big = makeFile("big.py", kelvotest::largePythonText());
    state->openFile(small, OpenKeyboard::staysWhereItWas); // at once
    state->openFile(big, OpenKeyboard::staysWhereItWas);   // later
    ASSERT_EVENTUALLY_EQ(state->documents().size(), 2);
    state->openFile(small, OpenKeyboard::staysWhereItWas); // already open: shown
    state->openFile(big);                                  // as Open… does
    EXPECT_EQ(takes, QList<bool>({false, false, false, true}));
    EXPECT_TRUE(state->currentDocumentTakesKeyboard());
}

} // namespace
