/*
 * Runs the real MainWindow on a TestState, shown, resized and active, and captures every line
 * passed to Console in printed. open writes and opens a file and waits until it is the current
 * document; editor and panel look up the current text view and an overlay's panel, or return null.
 * key and type send input to whichever widget has the focus and then process events, so each
 * step's effects are in place before the next assertion.
 */
#pragma once

#include "Eventually.h"

// The real main window offscreen, driven by keys, with what the application prints kept.
#include "../views/TestState.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Services/Console.h"
#include "Views/EditorArea/EditorArea.h"
#include "Views/MainWindow.h"
#include "Views/OverlayLayer.h"
#include "Views/WorkbenchView.h"

#include <QApplication>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

namespace kelvotest {

using Overlay = MainWindowLayout::Overlay;

struct OverlayFixture {
    // Members are built in declaration order, so t and its state exist before window is
    // constructed from them.
    TestState t;
    AppState& state = t.state;
    MainWindow window{t.state, {}};
    QStringList printed;

    OverlayFixture() {
        // The sink captures this, so the destructor must clear it before printed goes away.
        Console::setSink([this](const QString& line) { printed << line; });
        window.resize(1200, 800);
        window.show();
        window.activateWindow();
        // Key clicks reach the window only when it is active, so a failed wait is reported here.
        EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    ~OverlayFixture() { Console::setSink({}); }

    DocumentPtr open(const QString& name, const QByteArray& bytes) {
        const QUrl url = t.file(name, bytes);
        // The wait below keys on the URL, so a document that was already current does not end it
        // early.
        state.openFile(url);
        // A large file is read on a worker: its tab comes on a later turn.
        const bool shown = QTest::qWaitFor(
            [&] { return state.currentDocument() && state.currentDocument()->fileURL() == url; },
            kelvotest::kEventuallyTimeoutMs);
        EXPECT_TRUE(shown) << name.toStdString();
        QCoreApplication::processEvents();
        // Returns null when the tab never appeared within the timeout or there is no editor view.
        if (!shown || !editor())
            return nullptr;
        // Giving the editor the focus makes later key() calls land in it.
        editor()->setFocus();
        return state.currentDocument();
    }
    EditorTextView* editor() const {
        KelvoEditorView* view = window.workbench()->editorArea()->editor();
        // Null when the editor area has no editor view.
        return view ? view->container()->textView() : nullptr;
    }
    template <typename Panel> Panel* panel(Overlay kind) const {
        OverlayLayer* layer = window.workbench()->overlay(kind);
        // Null when the overlay has no layer or its panel is not of type Panel.
        return layer ? qobject_cast<Panel*>(layer->panel()) : nullptr;
    }
    // Keys go where the keyboard focus is, as a user's would.
    static QWidget* focus() { return QApplication::focusWidget(); }
    void key(Qt::Key k, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        // Falls back to the window when no widget has the focus.
        QTest::keyClick(focus() ? focus() : &window, k, modifiers);
        QCoreApplication::processEvents();
    }
    void type(const QString& text) {
        QTest::keyClicks(focus(), text);
        QCoreApplication::processEvents();
    }
    static QString lines(int count) {
        QString text;
        for (int i = 1; i <= count; ++i)
            text += QStringLiteral("line %1\n").arg(i);
        return text;
    }
};

} // namespace kelvotest
