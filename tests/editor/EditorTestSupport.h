#pragma once

#include "Core/Editor/EditorBuffer.h"
#include "Core/Editor/EditorContainerView.h"
#include "Core/Editor/EditorTextView.h"
#include "Core/Editor/KelvoEditorView.h"
#include "Core/Editor/ThemeManager.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>
#include <memory>

// One editor view on screen (offscreen) with its own theme manager and preferences.
class EditorViewTest : public testing::Test {
protected:
    DocumentPtr makeDocument(const QString& content, Language language = Language::swift) {
        return std::make_shared<Document>(content, QUrl(), language);
    }

    void show(const DocumentPtr& document) {
        view = std::make_unique<KelvoEditorView>(themes);
        view->resize(800, 340);
        view->setDocument(document);
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Shown without turning the event loop: a long text has only its first part in.
    void showWithoutWaiting(const DocumentPtr& document) {
        view = std::make_unique<KelvoEditorView>(themes);
        view->resize(800, 340);
        view->setDocument(document);
        view->show();
    }

    EditorContainerView& container() { return *view->container(); }
    EditorTextView& textView() { return *view->container()->textView(); }
    QTextDocument& textDocument() { return *textView().document(); }

    // Runs the event loop until nothing is queued for the editor (bounded).
    void settle() {
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents();
    }

    // A long text's pass takes a while in an instrumented build on a busy machine: give it
    // a longer `timeout`.
    void waitForDeferredPass(int timeout = 20000) {
        // Settling may start one more pass (the minimap asks for its bars when it paints):
        // wait until the view stays idle.
        (void)QTest::qWaitFor(
            [&] {
                if (container().isDeferredPassPending())
                    return false;
                settle();
                return !container().isDeferredPassPending();
            },
            timeout);
        ASSERT_FALSE(container().isDeferredPassPending());
    }

    // The foreground colour the text shows at a document position.
    QColor colourAt(int position) {
        const QTextBlock block = textDocument().findBlock(position);
        const int relative = position - block.position();
        for (const QTextLayout::FormatRange& range : block.layout()->formats()) {
            if (relative >= range.start && relative < range.start + range.length)
                return range.format.foreground().color();
        }
        return {};
    }

    QColor themeColour(const CodableColor EditorTheme::*field) {
        return (themes.currentTheme().*field).toQColor();
    }

    QTemporaryDir root{kelvotest::testHome() + "/editor-XXXXXX"};
    UserDefaults defaults{root.path() + "/prefs.ini"};
    ThemeManager themes{defaults, root.path() + "/Themes"};
    std::unique_ptr<KelvoEditorView> view;
};
