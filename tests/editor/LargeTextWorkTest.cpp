// A tab switch and a whole-text replacement of a long text, and their undo, cost the window
// what the screen shows: counted (blocks told of a change, blocks laid out, characters read,
// documents edited on the window's thread), not timed.
#include "App/AppState.h"
#include "Core/Editor/EditorDocumentLayout.h"
#include "EditorTestSupport.h"
#include "Eventually.h"
#include "Features/Formatter/TextTransformer.h"
#include "Services/UserNotices.h"

#include <QScrollBar>
#include <QThreadPool>

namespace {

QString longSwift(int lines, const QString& lineBreak = QStringLiteral("\n")) {
    QString text;
    text.reserve(lines * 40);
    for (int i = 0; i < lines; ++i)
        text += QStringLiteral("func item%1() { return \"line %1\" }").arg(i) + lineBreak;
    return text;
}

struct Work {
    qint64 touched = EditorDocumentLayout::blocksTouched();
    qint64 laidOut = EditorDocumentLayout::blocksLaidOut();
};

class LargeTextWork : public EditorViewTest {
protected:
    // Shown, all in, its colouring pass done and the screen painted.
    void showWhole(const DocumentPtr& document) {
        if (!view)
            show(document);
        else
            view->setDocument(document);
        ASSERT_EVENTUALLY_WITHIN(60000, !container().buffer()->isLoading());
        waitForDeferredPass(120000);
        paint();
    }
    void paint() {
        settle();
        textView().viewport()->repaint();
        settle();
    }
    // A screenful of lines, with room for the margin a long text is coloured with.
    static constexpr qint64 screenful = 400;
};

TEST_F(LargeTextWork, aTabSwitchLaysOutOnlyWhatTheScreenShows) {
    const int lines = 60000;
    const DocumentPtr big = makeDocument(longSwift(lines));
    const DocumentPtr small = makeDocument(QStringLiteral("let x = 1\n"));
    showWhole(big);
    EditorBuffer* buffer = container().buffer();
    // A line far below the screen, laid out once (as scrolling past it would).
    const QTextBlock far = buffer->textDocument()->findBlockByNumber(lines - 100);
    buffer->textDocument()->documentLayout()->blockBoundingRect(far);
    ASSERT_GT(far.layout()->lineCount(), 0);
    showWhole(small);

    for (int round = 0; round < 2; ++round) {
        const Work before;
        const qint64 read = container().charactersReadForColouring();
        const qint64 copied = buffer->mirror().charactersCopied();
        view->setDocument(big);
        paint();
        ASSERT_EQ(container().buffer(), buffer);
        EXPECT_LE(EditorDocumentLayout::blocksTouched() - before.touched, screenful);
        EXPECT_LE(EditorDocumentLayout::blocksLaidOut() - before.laidOut, screenful);
        // Nothing laid out the whole text again, nor read it (its fold regions are known).
        EXPECT_GT(far.layout()->lineCount(), 0) << "round " << round;
        EXPECT_EQ(container().charactersReadForColouring(), read);
        EXPECT_EQ(buffer->mirror().charactersCopied(), copied);
        EXPECT_FALSE(container().codeFoldingManager()->foldableRegions().isEmpty() &&
                     !buffer->foldRegions.has_value());
        view->setDocument(small);
        paint();
    }
}

// Counts the characters changed in a text document on the window's thread.
struct EditWatch {
    qint64 characters = 0;
    explicit EditWatch(QTextDocument* document) {
        QObject::connect(document, &QTextDocument::contentsChange,
                         [this](int, int removed, int added) { characters += removed + added; });
    }
};

TEST_F(LargeTextWork, aWholeTextReplacementAndItsUndoAndRedoAreSwapsNotEdits) {
    const int lines = 20000;
    const QString original = longSwift(lines, QStringLiteral("\r\n"));
    const DocumentPtr document = makeDocument(original);
    showWhole(document);
    EditorBuffer* buffer = container().buffer();
    QTextDocument* before = buffer->textDocument();
    QTextCursor caret(before->findBlockByNumber(lines / 2));
    caret.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
    textView().setTextCursor(caret);
    const int scroll = textView().verticalScrollBar()->value();
    EditWatch edits(before);
    const Work work;

    const QString upper = TextTransformer::toUpperCase(original);
    document->setContent(upper);
    settle();
    // Until the new text is in, the old one shows, read-only.
    EXPECT_TRUE(textView().isReadOnly() || !container().isReplacingText());
    ASSERT_EVENTUALLY_WITHIN(60000, container().buffer()->textDocument() != before);
    paint();
    QTextDocument* after = buffer->textDocument();
    EXPECT_EQ(&textDocument(), after);
    EXPECT_FALSE(textView().isReadOnly());
    EXPECT_EQ(edits.characters, 0);
    EXPECT_LE(EditorDocumentLayout::blocksTouched() - work.touched, screenful);
    EXPECT_LE(EditorDocumentLayout::blocksLaidOut() - work.laidOut, screenful);
    // The text, its breaks (CR LF) and the caret's line and column as they were.
    EXPECT_EQ(container().getText(), upper);
    EXPECT_EQ(textView().textCursor().blockNumber(), lines / 2);
    EXPECT_EQ(textView().textCursor().positionInBlock(), 5);
    EXPECT_EQ(textView().verticalScrollBar()->value(), scroll);
    EXPECT_EQ(document->content(), upper);

    // Undo brings back the text document as it was, with its caret; redo the new one.
    const Work undoWork;
    QTest::keyClick(&textView(), Qt::Key_Z, Qt::ControlModifier);
    paint();
    EXPECT_EQ(buffer->textDocument(), before);
    EXPECT_EQ(&textDocument(), before);
    EXPECT_EQ(document->content(), original);
    EXPECT_EQ(textView().textCursor().blockNumber(), lines / 2);
    EXPECT_TRUE(document->isModified());
    textView().redo();
    paint();
    EXPECT_EQ(buffer->textDocument(), after);
    EXPECT_EQ(document->content(), upper);
    EXPECT_EQ(edits.characters, 0);
    EXPECT_LE(EditorDocumentLayout::blocksTouched() - undoWork.touched, 2 * screenful);
    EXPECT_LE(EditorDocumentLayout::blocksLaidOut() - undoWork.laidOut, 2 * screenful);

    // A keystroke after an undo of the replacement leaves nothing to redo.
    textView().undo();
    paint();
    ASSERT_EQ(buffer->textDocument(), before);
    QTest::keyClick(&textView(), Qt::Key_A);
    EXPECT_FALSE(buffer->canRedoReplacement());
    textView().redo();
    EXPECT_EQ(buffer->textDocument(), before);
    EXPECT_TRUE(document->content().startsWith(QStringLiteral("func")));
    // The keystroke undoes as any, then the replacement's undo has nothing before it.
    textView().undo();
    EXPECT_EQ(document->content(), original);
    EXPECT_FALSE(buffer->canUndoReplacement());
}

// The commands run on a worker for a long text: the result goes in only if the text is the
// one they started from, a command that changes nothing changes neither text nor mark, and a
// sort writes the document's breaks.
TEST(WholeTextCommands, longTextsAreTransformedBesideTheWindow) {
    QTemporaryDir root{kelvotest::testHome() + "/commands-XXXXXX"};
    UserDefaults defaults{root.path() + "/prefs.ini"};
    AppState state(defaults);
    QString text;
    for (int i = 30000; i > 0; --i)
        text += QStringLiteral("line %1 of the text\r\n").arg(i, 6, 10, QLatin1Char('0'));
    ASSERT_GT(text.size(), AppState::asideLength);
    state.openSnippet(text, Language::plainText, std::nullopt);
    const DocumentPtr document = state.currentDocument();
    ASSERT_TRUE(document);
    document->setLineEnding(LineEnding::crlf);
    document->setIsModified(false);

    state.transformText(TextTransform::lowerCase); // already lower case: nothing changes
    state.sortLines(true);
    EXPECT_EQ(document->content(), text); // not yet: the result comes on a later turn
    ASSERT_EVENTUALLY_WITHIN(60000, document->content() != text);
    const QString sorted = document->content();
    EXPECT_TRUE(sorted.startsWith(QStringLiteral("line 000001 of the text\r\nline 000002")));
    EXPECT_EQ(sorted.count(QStringLiteral("\r\n")), 30000);
    EXPECT_TRUE(document->isModified());

    // Changed meanwhile: the result of the older text is dropped.
    state.transformText(TextTransform::upperCase);
    document->setContent(QStringLiteral("typed meanwhile\n"));
    for (int i = 0; i < 50; ++i)
        QCoreApplication::processEvents();
    QThreadPool::globalInstance()->waitForDone();
    for (int i = 0; i < 5; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(document->content(), QStringLiteral("typed meanwhile\n"));
}

// Format JSON and Format XML on a long text run beside the window too; a text that cannot be
// formatted stays as it was, and the window says why once the formatter has ended.
TEST(WholeTextCommands, formattingALongTextRunsBesideTheWindowAndTellsAFailure) {
    QTemporaryDir root{kelvotest::testHome() + "/format-XXXXXX"};
    UserDefaults defaults{root.path() + "/prefs.ini"};
    AppState state(defaults);
    QStringList notices;
    QObject context;
    QObject::connect(&UserNotices::shared(), &UserNotices::posted, &context,
                     [&notices](const UserNotice& notice) { notices.append(notice.title); });
    QString json = QStringLiteral("[");
    for (int i = 0; i < 40000; ++i)
        json += QStringLiteral("{\"b\":%1,\"a\":\"x\"},").arg(i);
    json += QStringLiteral("{}]");
    ASSERT_GT(json.size(), AppState::asideLength);
    for (const bool broken : {false, true}) {
        SCOPED_TRACE(broken ? "broken" : "well-formed");
        const QString text = broken ? json.chopped(1) : json;
        state.openSnippet(text, Language::json, std::nullopt);
        const DocumentPtr document = state.currentDocument();
        document->setIsModified(false);
        notices.clear();
        state.formatCurrentDocument(FormatType::json);
        EXPECT_EQ(document->content(), text); // not yet: the result comes on a later turn
        if (broken) {
            ASSERT_EVENTUALLY_WITHIN(60000, !notices.isEmpty());
            EXPECT_EQ(notices, QStringList{QStringLiteral("The JSON couldn’t be formatted.")});
            EXPECT_EQ(document->content(), text);
            EXPECT_FALSE(document->isModified());
        } else {
            ASSERT_EVENTUALLY_WITHIN(60000, document->content() != text);
            EXPECT_TRUE(
                document->content().startsWith(QStringLiteral("[\n  {\n    \"a\": \"x\",\n    \"b\": 0\n")));
            EXPECT_TRUE(notices.isEmpty());
        }
    }
}

// Typing into a long text, the colouring pass after it and the snapshot a save takes copy and
// read none of the whole text here: the keys wait as an edit of the text, the pass makes the
// whole text on its worker and hands it back.
TEST_F(LargeTextWork, typingThenItsPassAndASaveSnapshotReadNoWholeTextHere) {
    const int lines = 20000;
    const QString original = longSwift(lines, QStringLiteral("\r\n"));
    const DocumentPtr document = makeDocument(original);
    showWhole(document);
    EditorBuffer* buffer = container().buffer();
    QTextCursor caret(buffer->textDocument()->findBlockByNumber(lines / 2));
    textView().setTextCursor(caret);
    const qint64 read = container().charactersReadForColouring();
    const qint64 copied = buffer->mirror().charactersCopied();

    QTest::keyClicks(&textView(), QStringLiteral("abc"));
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClicks(&textView(), QStringLiteral("d"));
    QString expected = original;
    expected.insert(original.indexOf(QStringLiteral("func item%1(").arg(lines / 2)),
                    QStringLiteral("abc\r\nd"));
    EXPECT_GT(buffer->mirror().pendingSplices(), 0u);
    const TextSnapshot saved = document->contentSnapshot();
    waitForDeferredPass(120000);
    EXPECT_EQ(buffer->mirror().pendingSplices(), 0u); // the pass's whole text was taken
    EXPECT_EQ(container().charactersReadForColouring(), read);
    EXPECT_EQ(buffer->mirror().charactersCopied(), copied);
    EXPECT_EQ(saved.text(), expected);
    EXPECT_EQ(document->content(), expected);
}

} // namespace
