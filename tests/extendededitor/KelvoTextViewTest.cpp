/*
 * Drives a KelvoTextView linked to an extended container with synthetic key events, then checks
 * the user's text, caret and selection. The fixture's given() loads marked text and places the
 * caret, and state() reads it back with the marks at offsets into the user's text. Those offsets
 * come from LinkedTextView::textPosition, so a CR LF before the caret counts as two characters.
 * The tests cover typed pairs, bracket matching, Ctrl chord line commands, completion, delegate
 * reports, stray key events, a view serving another container, a container deleted under its
 * pop-up, and focus logging.
 */
#include "Eventually.h"
#include "LinkedTextView.h"
#include "Services/Console.h"
#include "editor/EditorMarkup.h"

#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include <memory>

namespace {

// Keeps every reported text in order, but only the latest caret and selection.
class Recorder : public QObject, public KelvoEditorDelegate {
public:
    void textDidChange(const QString& text) override { texts << text; }
    void cursorPositionChanged(int line, int column, int offset) override { caret = {line, column, offset}; }
    void selectionChanged(const std::optional<TextSelection>& s) override { selection = s; }

    QStringList texts;
    CursorPosition caret;
    std::optional<TextSelection> selection;
};

class KelvoTextViewTest : public testing::Test {
protected:
    // Valid only while `linked` owns the view.
    KelvoTextView& view() { return *linked.view; }
    QString text() const { return linked.text(); }

    // Loads marked text (no CR LF before the marks) and puts the caret or selection.
    void given(const QString& marked, Language language = Language::swift) {
        container->setCurrentLanguage(language);
        // The marks are stripped before loading; markup::place then reads them from the same
        // marked string, so it must run after the text is in the document.
        linked.load(markup::parse(marked).text);
        markup::place(view(), marked);
    }

    // The user's text with the caret or selection marked at their text offsets.
    QString state() {
        const QTextCursor cursor = view().textCursor();
        QString out = text();
        // Document positions are mapped into the user's text so that the marks land at the same
        // offsets as in text().
        const int start = linked.textPosition(cursor.selectionStart());
        const int end = linked.textPosition(cursor.selectionEnd());
        if (start == end)
            return out.insert(start, u'|');
        // The end mark goes in first so that the start offset still holds: "abc" with start 1 and
        // end 2 becomes "ab]c" and then "a[b]c".
        out.insert(end, u']');
        return out.insert(start, u'[');
    }

    // Sends only a press, synchronously, so the view has handled it on return; `text` carries the
    // character, which for Ctrl chords is the control character the chord produces.
    void key(Qt::Key k, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        QKeyEvent press(QEvent::KeyPress, k, mods, text);
        QCoreApplication::sendEvent(&view(), &press);
    }
    // Each character goes as Key_unknown with its text, so the view can act only on the text.
    void type(const QString& text) {
        for (QChar c : text)
            key(Qt::Key_unknown, Qt::NoModifier, QString(c));
    }

    LinkedTextView linked;
    // An alias of linked.container, so reset() deletes the container while the view still points
    // at it.
    std::unique_ptr<KelvoEditorContainer>& container = linked.container;
};

TEST_F(KelvoTextViewTest, typedPairIsOneStepWithTheCaretBetween) {
    given("|");
    key(Qt::Key_ParenLeft, Qt::NoModifier, "(");
    EXPECT_EQ(state(), "(|)");
    // One undo removes both characters, so the pair went in as a single step.
    view().undo();
    EXPECT_EQ(state(), "|");

    given("a[bc]d");
    key(Qt::Key_Apostrophe, Qt::NoModifier, "'");
    EXPECT_EQ(state(), "a'|'d");

    given("(|)");
    key(Qt::Key_ParenRight, Qt::NoModifier, ")");
    EXPECT_EQ(state(), "()|)"); // no overtyping
}

TEST_F(KelvoTextViewTest, matchingBracketBeforeTheCaret) {
    given("f(a(b)|");
    key(Qt::Key_ParenRight, Qt::NoModifier, ")");
    // The typed ")" makes "f(a(b))" with the caret after it at 7; the ")" before the caret matches
    // the "(" at document position 1.
    EXPECT_EQ(view().matchingBracketPosition(), std::optional<int>(1));

    // Loaded directly, without given(), so the caret is moved to the end explicitly.
    linked.load("(x");
    view().moveCursor(QTextCursor::End);
    key(Qt::Key_BracketRight, Qt::NoModifier, "]"); // "(x]": another kind of bracket
    EXPECT_EQ(view().matchingBracketPosition(), std::nullopt);

    given("{\n  (x|\n}");
    key(Qt::Key_ParenRight, Qt::NoModifier, ")");
    // In "{\n  (x)\n}" the "(" sits at position 4: the brace, the break and two spaces come before
    // it.
    EXPECT_EQ(view().matchingBracketPosition(), std::optional<int>(4));
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    key(Qt::Key_Right);
    // The moves take the caret past the break and the "}", whose match is the "{" at 0.
    EXPECT_EQ(view().matchingBracketPosition(), std::optional<int>(0));

    // Far matches, both ways, across CR LF breaks and nested pairs.
    QString far = QStringLiteral("{\r\n");
    // 600 lines of nested "()" and "{}" pairs, each ended by CR LF, between an outer pair of
    // braces.
    for (int n = 0; n < 600; ++n)
        far += QStringLiteral("  f(x) { }\r\n");
    far += QStringLiteral("}");
    linked.load(far);
    // characterCount includes the document's final paragraph separator, so the final "}" is two
    // before it.
    const int last = view().document()->characterCount() - 2; // the final "}"
    QTextCursor cursor(view().document());
    cursor.setPosition(1);
    view().setTextCursor(cursor);
    // Left then Right returns the caret to just after the "{", through key events.
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_EQ(view().matchingBracketPosition(), std::optional<int>(last));
    cursor.setPosition(last + 1);
    view().setTextCursor(cursor);
    key(Qt::Key_Left);
    key(Qt::Key_Right);
    EXPECT_EQ(view().matchingBracketPosition(), std::optional<int>(0));
    // Dropping the final "}" leaves the outer "{" with no match.
    linked.load(far.chopped(1));
    cursor = QTextCursor(view().document());
    view().setTextCursor(cursor);
    key(Qt::Key_Right); // an unmatched "{"
    EXPECT_EQ(view().matchingBracketPosition(), std::nullopt);
}

TEST_F(KelvoTextViewTest, lineCommandsOnCtrlChords) {
    given("    let x = 1|");
    key(Qt::Key_Slash, Qt::ControlModifier, "/");
    EXPECT_EQ(state(), "    // |let x = 1");
    key(Qt::Key_Slash, Qt::ControlModifier, "/");
    EXPECT_EQ(state(), "    |let x = 1");
    view().undo();
    EXPECT_EQ(state(), "    // |let x = 1");

    given("//abc // d|");
    key(Qt::Key_Slash, Qt::ControlModifier, "/");
    EXPECT_EQ(state(), "abc // d|");

    given("\t    x|");
    // Ctrl+[ and Ctrl+] carry ESC and GS, their ASCII control characters.
    key(Qt::Key_BracketLeft, Qt::ControlModifier, QString(QChar(0x1b)));
    EXPECT_EQ(state(), "    x|");
    key(Qt::Key_BracketRight, Qt::ControlModifier, QString(QChar(0x1d)));
    EXPECT_EQ(state(), "    |    x"); // typed at the line start

    given("x\nen|d");
    // Ctrl+D carries character 4, and Ctrl+L below carries 12.
    key(Qt::Key_D, Qt::ControlModifier, QString(QChar(4)));
    EXPECT_EQ(state(), "x\nend\nend|");
    view().undo();
    EXPECT_EQ(text(), "x\nend");

    given("a|b\ncd");
    key(Qt::Key_L, Qt::ControlModifier, QString(QChar(12)));
    // The selected line includes its break.
    EXPECT_EQ(state(), "[ab\n]cd");

    given("a|b\ncd");
    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(12)));
    // Shift+Ctrl+L with only a caret selects neither occurrences nor the line.
    EXPECT_EQ(state(), "a|b\ncd"); // no selection: no occurrences, and not the line
    EXPECT_TRUE(container->selectionManager()->selectedRanges().isEmpty());
    given("[a]b\nca");
    key(Qt::Key_L, Qt::ControlModifier | Qt::ShiftModifier, QString(QChar(12)));
    EXPECT_EQ(state(), "[a]b\nca"); // the first "a" is the selection, the other is painted
    // The second "a" in "ca" is painted but not turned into a text selection, while the selection
    // manager holds both ranges.
    EXPECT_EQ(view().paintedRanges().size(), 1);
    EXPECT_EQ(container->selectionManager()->selectedRanges().size(), 2);
}

// A last line has no break of its own: its copy takes the text's, and never makes a lone CR
// before it into half of a CR LF.
TEST_F(KelvoTextViewTest, duplicatingTheLastLineUsesTheTextsBreak) {
    const std::pair<QString, QString> cases[] = {
        {"a\r\nb\r\nlast", "a\r\nb\r\nlast\r\nlast"},
        {"\r", "\r\r"},
        {"x\ry", "x\ry\ry"},
    };
    for (const auto& [before, after] : cases) {
        // Each case starts from a fresh load with the caret moved to the end of the last line.
        linked.load(before);
        QTextCursor cursor = view().textCursor();
        cursor.movePosition(QTextCursor::End);
        view().setTextCursor(cursor);
        key(Qt::Key_D, Qt::ControlModifier);
        EXPECT_EQ(text().toUtf8(), after.toUtf8());
    }
}

TEST_F(KelvoTextViewTest, duplicateKeepsCrLfAndOtherLinesByteForByte) {
    linked.load("a\r\nb\rc\r\nd");
    QTextCursor cursor = view().textCursor();
    // Document position 4 is "c" because each break, CR LF or lone CR, is one document character.
    cursor.setPosition(4); // on "c"
    view().setTextCursor(cursor);
    key(Qt::Key_D, Qt::ControlModifier);
    EXPECT_EQ(text(), "a\r\nb\rc\r\nc\r\nd");
    key(Qt::Key_Slash, Qt::ControlModifier);
    // The caret went after the copy, so the next line is commented.
    EXPECT_EQ(text(), "a\r\nb\rc\r\nc\r\n// d");
    // The user-text offset just after "// " on "d": "a\r\nb\rc\r\nc\r\n" is 11 characters, and the
    // marker adds 3.
    EXPECT_EQ(linked.textPosition(view().textCursor().position()), 14);
}

TEST_F(KelvoTextViewTest, completionKeys) {
    given("fo|");
    // Ctrl+Space opens the list for "fo" without editing the text.
    key(Qt::Key_Space, Qt::ControlModifier, " ");
    EXPECT_EQ(state(), "fo|");
    AutoCompleteManager& completion = *container->autoCompleteManager();
    ASSERT_TRUE(completion.isVisible());
    ASSERT_EQ(completion.suggestions().size(), 2);
    EXPECT_EQ(completion.suggestions().at(1).text, "for");

    given("|");
    type("gu");
    ASSERT_TRUE(completion.isVisible());
    // Return takes the first suggestion.
    key(Qt::Key_Return);
    EXPECT_EQ(state(), "guard|");

    given("|");
    type("func");
    // Down moves to the second suggestion, a snippet whose body ends up in the text with its
    // braces and indented blank line.
    key(Qt::Key_Down);
    key(Qt::Key_Return);
    EXPECT_EQ(state(), "func name(params) -> ReturnType {\n    \n}|");

    given("|", Language::python);
    type("print");
    key(Qt::Key_Down);
    // In Python, Tab also accepts the highlighted suggestion.
    key(Qt::Key_Tab);
    EXPECT_EQ(state(), "print(\"\")|");

    given("|");
    type("fo");
    markup::place(view(), "|fo"); // a click elsewhere
    key(Qt::Key_Return);
    EXPECT_EQ(state(), "|fo");
    // After the caret moved away, Return neither accepted a suggestion nor added a break, and the
    // list is hidden.
    EXPECT_FALSE(completion.isVisible());
}

// The container's own, plain view reports to the delegate.
TEST(KelvoEditorContainerDelegate, hearsCaretAndSelectionInTheUsersText) {
    // A container without a linked KelvoTextView; its own textView() is what reports to the
    // delegate.
    KelvoEditorContainer container;
    Recorder recorder;
    container.setDelegate(&recorder);
    container.setText("ab\r\ncd\nef");
    EditorTextView& plain = *container.textView();
    QTextCursor cursor = plain.textCursor();
    cursor.setPosition(4); // after "c"
    cursor.setPosition(7, QTextCursor::KeepAnchor);
    plain.setTextCursor(cursor);
    EXPECT_EQ(recorder.caret, (CursorPosition{2, 2, 5}));
    ASSERT_TRUE(recorder.selection.has_value());
    // Document position 7, between "e" and "f", is user offset 8.
    EXPECT_EQ(recorder.selection->end, (CursorPosition{3, 2, 8}));
    cursor.clearSelection();
    plain.setTextCursor(cursor);
    EXPECT_FALSE(recorder.selection.has_value());
    // The caret is still at 7 after clearSelection, so "x" goes between "e" and "f".
    QTest::keyClick(&plain, Qt::Key_X);
    EXPECT_EQ(recorder.texts.last(), "ab\r\ncd\nexf");
    EXPECT_EQ(recorder.caret, (CursorPosition{3, 3, 9}));
}

TEST_F(KelvoTextViewTest, oddKeyEventsChangeNothingTheyDoNotName) {
    given("ab|c");
    key(Qt::Key_Shift);
    // A lone high surrogate, an Alt chord and Ctrl+Q with its control character must all leave the
    // text alone.
    key(Qt::Key_unknown, Qt::NoModifier, QString(QChar(0xD800)));
    key(Qt::Key_F, Qt::AltModifier, "f");
    key(Qt::Key_Q, Qt::ControlModifier, QString(QChar(17)));
    EXPECT_EQ(text(), "abc");
    // Text of several characters in one event goes in whole.
    key(Qt::Key_unknown, Qt::NoModifier, "xyz");
    EXPECT_EQ(text(), "abxyzc");
}

TEST_F(KelvoTextViewTest, aViewServingAnotherContainerActsAsIfItHadNone) {
    KelvoTextView stray;
    // The stray view points at the container, but the container's managers serve `linked.view`, so
    // completion and line selection do nothing for it.
    stray.setEditorContainer(container.get());
    LineBreakBridge::load(*stray.document(), u"fo");
    QTextCursor cursor = stray.textCursor();
    cursor.movePosition(QTextCursor::End);
    stray.setTextCursor(cursor);
    QKeyEvent space(QEvent::KeyPress, Qt::Key_Space, Qt::ControlModifier, " ");
    QCoreApplication::sendEvent(&stray, &space);
    EXPECT_FALSE(container->autoCompleteManager()->isVisible());
    QKeyEvent selectLine(QEvent::KeyPress, Qt::Key_L, Qt::ControlModifier);
    QCoreApplication::sendEvent(&stray, &selectLine);
    EXPECT_FALSE(stray.textCursor().hasSelection());
    QKeyEvent comment(QEvent::KeyPress, Qt::Key_Slash, Qt::ControlModifier);
    QCoreApplication::sendEvent(&stray, &comment);
    // Commenting does not need the container.
    EXPECT_EQ(LineBreakBridge::text(*stray.document()), "// fo");
}

TEST_F(KelvoTextViewTest, containerDeletedWhileThePopUpShows) {
    view().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    given("|");
    type("fo");
    ASSERT_TRUE(container->autoCompleteManager()->isVisible());
    QPointer<QWidget> window = container->autoCompleteManager()->completionWindow();
    ASSERT_TRUE(window);
    // The QPointer going null shows that the pop-up was destroyed together with the container.
    container.reset();
    EXPECT_TRUE(window.isNull());
    type("r"); // the view goes on without its container
    EXPECT_EQ(text(), "for");
    QTest::qWait(600); // the first-responder request must not outlive the view
}

TEST_F(KelvoTextViewTest, focusLinesGoToTheConsole) {
    QStringList lines;
    // The sink captures `lines` by reference, so it is cleared at the end of the test.
    Console::setSink([&lines](const QString& line) { lines << line; });
    view().show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&view()));
    view().setFocus();
    ASSERT_EVENTUALLY(lines.contains("📍 Requested first responder"));
    EXPECT_TRUE(lines.contains("📍 viewDidMoveToWindow - window: true"));
    EXPECT_TRUE(lines.contains("🎯 becomeFirstResponder called"));
    // No key was sent, so no key handling may be logged.
    for (const QString& line : lines)
        EXPECT_FALSE(line.contains("keyDown"));
    Console::setSink({});
}

} // namespace
