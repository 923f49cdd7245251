#pragma once

#include <QList>
#include <QRgb>
#include <QString>
#include <QStringView>
#include <optional>

// A stretch of shown text in one colour. Small, since output keeps many of them: the text
// they describe is bounded far below 2^31 characters (10,000 lines of 10,000).
struct AnsiRun {
    qint32 start = 0;
    qint32 length = 0;
    QRgb color = 0;

    friend bool operator==(const AnsiRun&, const AnsiRun&) = default;
};

// Shown text with its colours. The runs cover the text from its start to its end, in order,
// and two neighbouring runs never share a colour.
struct AnsiText {
    QString text;
    QList<AnsiRun> runs;

    bool isEmpty() const { return text.isEmpty(); }
    void append(QStringView piece, QRgb color);
    void append(const AnsiText& other);
    void clear();
    // The colour of the character at `position`.
    QRgb colorAt(qsizetype position) const;
};

// Turns one stream of program output into shown text and colours. It keeps its state
// between pieces, so a colour, an escape sequence or a CR LF pair split across two reads
// comes out exactly as if it had arrived whole.
//
// Colour sequences (SGR) set the colour; every other escape sequence (cursor movement,
// erasing, window titles) is removed without being acted on. A CR LF pair and a lone CR
// are line breaks; other control characters show as U+FFFD, except BEL, which shows nothing.
class ANSIParser {
public:
    explicit ANSIParser(bool darkAppearance = true);

    // The plain green of typed text: the colour at the start and after a reset.
    static QRgb defaultColor();
    // The colour of SGR code 30-37 or 90-97; none for any other code.
    static std::optional<QRgb> paletteColor(int code, bool darkAppearance);
    // Entry `index` (0-255) of the 256-colour table.
    static QRgb color256(int index, bool darkAppearance);

    // Shows all text in one colour whatever its sequences say (standard error).
    void setFixedColor(std::optional<QRgb> color) { m_fixedColor = color; }

    // Appends what the next piece of the stream shows to `out`.
    void feed(QStringView piece, AnsiText& out);
    // The stream has ended: a held CR becomes its line break, an unfinished sequence is dropped.
    void finish(AnsiText& out);

    QRgb currentColor() const { return m_color; }

private:
    enum class State { ground, escape, escapeIntermediate, csi, string, stringEscape };

    // Handles one character outside the ground state; false when it must be read again in
    // the ground state (it ended a sequence without belonging to it).
    bool consumeInSequence(char16_t c);
    void applySgr(QStringView params);
    void applyExtendedColor(const int* values, qsizetype count, qsizetype& i, bool foreground);
    QRgb shownColor() const { return m_fixedColor.value_or(m_color); }

    State m_state = State::ground;
    QString m_params; // parameter characters of the CSI sequence being read (bounded)
    bool m_csiIsSgr = true;
    qsizetype m_stringLength = 0;
    bool m_pendingCarriageReturn = false;
    bool m_dark = true;
    QRgb m_color;
    std::optional<QRgb> m_fixedColor;
};
