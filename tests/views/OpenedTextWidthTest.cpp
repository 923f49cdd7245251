// A text view given another width lays out every line of its document again (a layout of
// about a kilobyte a line). An opened file must find the view at its final width: neither
// the editor taking its place, nor the minimap, nor the scroll bar the long text brings may
// change that width after the text is in.
#include "Core/Editor/EditorTextView.h"
#include "TestState.h"
#include "Views/MainWindow.h"

#include <QApplication>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTest>
#include <QTextDocument>
#include <functional>
#include <gtest/gtest.h>

namespace {

// Counts the width changes of any editor text view that already holds a long text.
struct WidthWatch : QObject {
    int relayouts = 0;
    bool eventFilter(QObject* target, QEvent* event) override {
        if (event->type() != QEvent::Resize)
            return false;
        // The view lays its text out for the width of its viewport.
        auto* view = target->parent() ? qobject_cast<EditorTextView*>(target->parent()) : nullptr;
        if (!view || view->viewport() != target)
            return false;
        auto* resize = static_cast<QResizeEvent*>(event);
        if (view->document() && view->document()->blockCount() > 1000 &&
            resize->oldSize().width() != resize->size().width())
            ++relayouts;
        return false;
    }
};

QByteArray lines(int count) {
    QByteArray text;
    for (int i = 0; i < count; ++i)
        text += "    value = compute(" + QByteArray::number(i) + ")\n";
    return text;
}

struct OpenCase {
    const char* name;
    std::function<void(kelvotest::TestState&)> before; // what the user did before the open
};

class OpenedText : public testing::TestWithParam<OpenCase> {};

TEST_P(OpenedText, findsTheViewAtItsFinalWidth) {
    kelvotest::TestState t;
    MainWindow window(t.state, {});
    window.resize(1200, 800);
    window.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
    GetParam().before(t);
    QTest::qWait(20);

    WidthWatch watch;
    qApp->installEventFilter(&watch);
    t.state.openFile(t.file("long.py", lines(5000)));
    QTest::qWait(100);
    qApp->removeEventFilter(&watch);

    auto* view = window.findChild<EditorTextView*>();
    ASSERT_NE(view, nullptr);
    ASSERT_EQ(view->document()->blockCount(), 5001);
    EXPECT_TRUE(view->verticalScrollBar()->isVisible());
    EXPECT_EQ(watch.relayouts, 0);
}

const OpenCase openCases[] = {
    {"fromTheWelcomePage", [](kelvotest::TestState&) {}},
    {"withTheMinimapHidden", [](kelvotest::TestState& t) { t.state.setShowMinimap(false); }},
    {"afterAShortFile", [](kelvotest::TestState& t) { t.state.openFile(t.file("short.py", "x = 1\n")); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenedText, testing::ValuesIn(openCases),
                         [](const auto& info) { return std::string(info.param.name); });

} // namespace
