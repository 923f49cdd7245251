// A long text loading into the editor: keys typed meanwhile, and the colours of lines as they
// come on screen, whichever way they come.
#include "Core/Editor/LineBreakBridge.h"
#include "Core/Syntax/SyntaxColoring.h"
#include "Core/Syntax/SyntaxHighlighter.h"
#include "EditorTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QScrollBar>
#include <algorithm>

namespace {

// Python with docstrings, triple-quoted strings over several lines and apostrophes in
// comments and docstrings (a quote the rules pair with one lines further on), long enough to
// load in parts.
QString pythonPastPartedLoading(const QString& lineBreak) {
    QString text;
    for (int i = 0; text.size() <= EditorBuffer::partedLoadLength + EditorBuffer::partLength; ++i) {
        text += QStringLiteral("# Section %1: don't panic, it's fine.%2"
                               "class Report%1(object):%2"
                               "    \"\"\"Collects rows.%2"
                               "%2"
                               "    It's \"quoted\" here; def not_code(): pass%2"
                               "    \"\"\"%2"
                               "    limit = %1 * 2 + 0.5%2"
                               "%2"
                               "    def run(self, name='x'):%2"
                               "        text = '''%2"
                               "        multi line # not a comment%2"
                               "        '''%2"
                               "        return len(name)  # done%2")
                    .arg(i)
                    .arg(lineBreak);
    }
    return text;
}

class LoadingTextTest : public EditorViewTest {
protected:
    // The blocks on screen.
    std::pair<int, int> visibleBlocks() {
        const QTextBlock first = textView().firstVisibleBlock();
        QTextBlock last = first;
        const qreal bottom = textView().viewport()->height();
        for (QTextBlock b = first; b.isValid(); b = b.next()) {
            if (textView().blockBoundingGeometry(b).translated(textView().contentOffset()).top() > bottom)
                break;
            last = b;
        }
        return {first.blockNumber(), last.blockNumber()};
    }

    // Every character on screen shows the colour the whole-text function gives it.
    void expectScreenColouredAsTheWholeText(const HighlightSpans& spans, const char* step) {
        SCOPED_TRACE(step);
        const auto [first, last] = visibleBlocks();
        ASSERT_LE(first, last);
        const EditorTheme& theme = container().theme();
        int mismatches = 0;
        for (QTextBlock block = textDocument().findBlockByNumber(first);
             block.isValid() && block.blockNumber() <= last; block = block.next()) {
            for (int i = 0; i < block.length() - 1; ++i) {
                const int position = block.position() + i;
                const auto span = std::upper_bound(spans.cbegin(), spans.cend(), position,
                                                   [](int p, const HighlightSpan& s) { return p < s.end(); });
                const HighlightRole role =
                    span != spans.cend() && span->start <= position ? span->role : HighlightRole::text;
                if (colourAt(position) != SyntaxHighlighter::color(theme, role) && ++mismatches <= 3)
                    ADD_FAILURE() << "line " << block.blockNumber() + 1 << " column " << i + 1 << " shows "
                                  << colourAt(position).name().toStdString() << " for role " << int(role)
                                  << ": " << block.text().toStdString() << " ranges "
                                  << block.layout()->formats().size();
            }
        }
        EXPECT_EQ(mismatches, 0) << "lines " << first + 1 << " to " << last + 1 << ", scrolled to "
                                 << textView().verticalScrollBar()->value() << " current "
                                 << container().buffer()->spansCurrent << " runs "
                                 << container().prefixColourings() << " loading "
                                 << container().buffer()->isLoading();
    }
};

// Keys typed while the text loads are not lost: the load finishes at the first one, and each
// edits the whole text, in order (the Return in a CR LF text makes a CR LF).
TEST_F(LoadingTextTest, keysTypedWhileTheTextLoadsAreAppliedInOrder) {
    const QString original = pythonPastPartedLoading("\r\n");
    const auto document = makeDocument(original, Language::python);
    showWithoutWaiting(document);
    ASSERT_TRUE(container().buffer()->isLoading());
    textView().setFocus();
    QTest::keyClicks(&textView(), "ab");
    QTest::keyClick(&textView(), Qt::Key_Return);
    QTest::keyClicks(&textView(), "c");
    QTest::keyClick(&textView(), Qt::Key_Backspace);
    QTest::keyClicks(&textView(), "d");
    EXPECT_FALSE(container().buffer()->isLoading());
    EXPECT_EQ(document->content().toUtf8(), ("ab\r\nd" + original).toUtf8());
    EXPECT_TRUE(document->isModified());
    settle();
    EXPECT_EQ(document->content().toUtf8(), ("ab\r\nd" + original).toUtf8());
}

// So is a paste (from the menu, with no key reaching the editor) while it loads.
TEST_F(LoadingTextTest, aPasteWhileTheTextLoadsIsApplied) {
    const QString original = pythonPastPartedLoading("\n");
    const auto document = makeDocument(original, Language::python);
    showWithoutWaiting(document);
    ASSERT_TRUE(container().buffer()->isLoading());
    QGuiApplication::clipboard()->setText("p\r\nq");
    textView().paste();
    EXPECT_EQ(document->content().toUtf8(), ("p\nq" + original).toUtf8());
}

// Opened, paged down, thrown to the end, taken to a line and scrolled back, before and after
// the whole-text pass is back: every line on screen shows the whole text's colours at once,
// strings that run over many lines included. Paging down colours the text up to the screen
// only a few times, not once a page.
TEST_F(LoadingTextTest, linesComeOnScreenWithTheWholeTextColours) {
    const QString original = pythonPastPartedLoading("\r\n");
    const HighlightSpans spans =
        SyntaxColoring::highlight(LineBreakBridge::separatedText(original, true), Language::python);
    const auto document = makeDocument(original, Language::python);
    showWithoutWaiting(document);
    ASSERT_TRUE(container().buffer()->isLoading());
    expectScreenColouredAsTheWholeText(spans, "opened");

    ASSERT_TRUE(QTest::qWaitFor([&] { return textDocument().blockCount() > 4000; }, 60000));
    textView().verticalScrollBar()->setValue(3053);
    expectScreenColouredAsTheWholeText(spans, "scrolled while loading");

    textView().verticalScrollBar()->setValue(0);
    const int runsBefore = container().prefixColourings();
    for (int page = 0; page < 20; ++page) {
        QTest::keyClick(&textView(), Qt::Key_PageDown);
        expectScreenColouredAsTheWholeText(spans, "page down");
    }
    if (!container().buffer()->spansCurrent)
        EXPECT_LE(container().prefixColourings() - runsBefore, 6);

    textView().verticalScrollBar()->setValue(textView().verticalScrollBar()->maximum());
    expectScreenColouredAsTheWholeText(spans, "end");
    container().scrollToLine(textDocument().blockCount() / 2);
    expectScreenColouredAsTheWholeText(spans, "go to line");
    textView().verticalScrollBar()->setValue(textDocument().blockCount() / 3 + 4);
    expectScreenColouredAsTheWholeText(spans, "scrolled up into a docstring");

    // (The minimap may ask for one more pass for its bars once the text is all in.)
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return !container().isDeferredPassPending() && container().buffer()->spansCurrent;
        },
        120000));
    for (const int row : {7, textDocument().blockCount() - 30, textDocument().blockCount() / 4 + 9}) {
        textView().verticalScrollBar()->setValue(row);
        expectScreenColouredAsTheWholeText(spans, "after the pass");
    }
}

// Opening a long text costs this thread about a screen of text, not the whole text: the lines
// on screen are coloured from the text up to them, and the whole-text pass shares the user's
// text with its worker, which makes the document's text of it (CR LF breaks here, so it must).
// Counted in characters read or made, before the load is through and after the pass is back.
TEST_F(LoadingTextTest, theFirstScreenOfALongTextReadsAboutAScreenOfText) {
    QString original;
    while (original.size() < 4 * 1024 * 1024)
        original += pythonPastPartedLoading("\r\n");
    const HighlightSpans spans =
        SyntaxColoring::highlight(LineBreakBridge::separatedText(original, true), Language::python);
    const auto document = makeDocument(original, Language::python);
    showWithoutWaiting(document);
    ASSERT_TRUE(container().buffer()->isLoading());
    expectScreenColouredAsTheWholeText(spans, "opened");
    // Some 20 lines show; with 100 lines around them and a little text beyond, a screen's
    // colouring reads a few tens of kilobytes of this 4 MB text.
    constexpr qint64 aboutAScreen = 64 * 1024;
    EXPECT_LE(container().charactersReadForColouring(), aboutAScreen);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            settle();
            return !container().isDeferredPassPending() && container().buffer()->spansCurrent;
        },
        120000));
    expectScreenColouredAsTheWholeText(spans, "after the pass");
    EXPECT_LE(container().charactersReadForColouring(), aboutAScreen);
}

} // namespace
