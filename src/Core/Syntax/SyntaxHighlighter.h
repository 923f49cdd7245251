#pragma once

#include "Core/Editor/EditorTheme.h"
#include "HighlightSpan.h"
#include "Models/Language.h"

#include <QColor>
#include <QTextCharFormat>
#include <QTextLayout>
#include <array>
#include <vector>

class QTextDocument;

// Puts syntax colours on a QTextDocument: per block, as QTextLayout format
// ranges covering the whole block (text no rule matched gets the theme's
// textColor), then one markContentsDirty over the changed blocks. This never
// edits the text, so the document's undo history, its modified flag and its
// contentsChanged signal are left alone. Only blocks whose colours differ from
// what they already show are touched.
//
// The editor calls highlight() for the whole text (after loading, on a theme or
// language change, and in the deferred pass after typing) and highlightBlocks()
// for the lines a keystroke touched. After highlight() the colours are exactly
// those the whole-text rules give (see SyntaxColoring).
class SyntaxHighlighter {
public:
    SyntaxHighlighter(); // starts with the Monokai theme

    // A line is coloured up to this many characters; the rest of it is drawn in the text
    // colour. Minified files hold lines of megabytes, whose colours would cost a layout
    // item each and keep the window from drawing.
    static constexpr int colourLimit = 10000;

    const EditorTheme& theme() const { return m_theme; }
    // Colours come from the theme at the next call.
    void setTheme(const EditorTheme& theme);

    // Whole text. Returns how many blocks changed colour.
    int highlight(QTextDocument* document, Language language);
    // Best effort for blocks firstBlock..lastBlock, coloured on their own.
    int highlightBlocks(QTextDocument* document, Language language, int firstBlock, int lastBlock);
    // Applies spans already computed for this document (for example on another
    // thread) to blocks firstBlock..lastBlock. The spans must come from the
    // document's current toRawText(), whose offsets are document positions.
    // Returns how many blocks changed colour.
    int apply(QTextDocument* document, const HighlightSpans& spans, int firstBlock, int lastBlock);

    // Blocks whose colours were worked out so far (main-thread work a keystroke should keep
    // to the lines it touched).
    qint64 blocksExamined() const { return m_blocksExamined; }

    // The theme colour of a role.
    static QColor color(const EditorTheme& theme, HighlightRole role);
    static const CodableColor& codableColor(const EditorTheme& theme, HighlightRole role);

private:
    struct Piece {
        int start; // in the block
        int length;
        HighlightRole role;
    };
    void rebuildFormats();
    bool sameFormats(const QList<QTextLayout::FormatRange>& current, const std::vector<Piece>& pieces) const;

    void adoptDocumentFormats(const QTextDocument* document, const QTextLayout& layout,
                              const std::vector<Piece>& pieces);

    EditorTheme m_theme;
    std::array<QTextCharFormat, 10> m_formats;
    // A document keeps its own shared copy of every format it is given. Using
    // those copies from then on makes comparing and setting formats cheap.
    const QTextDocument* m_formatsDocument = nullptr;
    std::array<bool, 10> m_formatAdopted{};
    qint64 m_blocksExamined = 0;
};
