#include "ANSIParser.h"

#include "Style/SystemColors.h"

#include <algorithm>
#include <array>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

constexpr char16_t escapeChar = 0x1B;
constexpr char16_t bell = 0x07;
constexpr char16_t replacementChar = 0xFFFD;
// A sequence longer than these is no colour: its parameters are not kept, and a string
// sequence (a window title, a link) that never ends gives the output back after this much.
constexpr qsizetype maxParamLength = 64;
constexpr qsizetype maxStringLength = 1 << 16;

// Characters shown as they are: everything but C0 and C1 controls; line feed and tab too.
inline bool isPlain(char16_t c) {
    return (c >= 0x20 && c < 0x7F) || c >= 0xA0 || c == u'\n' || c == u'\t';
}

// The first character from `p` on that is not shown as it is, or `end`. Output is mostly
// plain text, so this walks it eight characters at a time where the processor can.
const char16_t* endOfPlainRun(const char16_t* p, const char16_t* const end) {
#if defined(__SSE2__)
    // Unsigned comparisons through signed ones: both sides are offset by 0x8000.
    const __m128i offset = _mm_set1_epi16(qint16(0x8000));
    const __m128i belowSpace = _mm_set1_epi16(qint16(0x20 ^ 0x8000));
    const __m128i aboveTilde = _mm_set1_epi16(qint16(0x7E ^ 0x8000));
    const __m128i belowNoBreakSpace = _mm_set1_epi16(qint16(0xA0 ^ 0x8000));
    const __m128i lineFeed = _mm_set1_epi16(u'\n');
    const __m128i tab = _mm_set1_epi16(u'\t');
    while (end - p >= 8) {
        const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
        const __m128i shifted = _mm_xor_si128(c, offset);
        const __m128i control =
            _mm_andnot_si128(_mm_or_si128(_mm_cmpeq_epi16(c, lineFeed), _mm_cmpeq_epi16(c, tab)),
                             _mm_cmplt_epi16(shifted, belowSpace));
        const __m128i c1 =
            _mm_and_si128(_mm_cmpgt_epi16(shifted, aboveTilde), _mm_cmplt_epi16(shifted, belowNoBreakSpace));
        const int mask = _mm_movemask_epi8(_mm_or_si128(control, c1));
        if (mask != 0)
            return p + __builtin_ctz(unsigned(mask)) / 2;
        p += 8;
    }
#endif
    while (p < end && isPlain(*p))
        ++p;
    return p;
}

QRgb rgb(double r, double g, double b) {
    return qRgb(qRound(r * 255), qRound(g * 255), qRound(b * 255));
}

} // namespace

void AnsiText::append(QStringView piece, QRgb color) {
    if (piece.isEmpty())
        return;
    if (!runs.isEmpty() && runs.last().color == color)
        runs.last().length += qint32(piece.size());
    else
        runs.append(AnsiRun{qint32(text.size()), qint32(piece.size()), color});
    text.append(piece);
}

void AnsiText::append(const AnsiText& other) {
    for (const AnsiRun& run : other.runs)
        append(QStringView(other.text).mid(run.start, run.length), run.color);
}

void AnsiText::clear() {
    text.clear();
    runs.clear();
}

QRgb AnsiText::colorAt(qsizetype position) const {
    const auto it = std::upper_bound(runs.begin(), runs.end(), position,
                                     [](qsizetype p, const AnsiRun& run) { return p < run.start; });
    return it == runs.begin() ? ANSIParser::defaultColor() : std::prev(it)->color;
}

ANSIParser::ANSIParser(bool darkAppearance) : m_dark(darkAppearance), m_color(defaultColor()) {}

QRgb ANSIParser::defaultColor() {
    return qRgb(0, 255, 0);
}

std::optional<QRgb> ANSIParser::paletteColor(int code, bool dark) {
    const auto system = [dark](SystemColor c) { return SystemColors::color(c, dark).rgb(); };
    switch (code) {
    case 30:
        return qRgb(0, 0, 0);
    case 31:
        return system(SystemColor::red);
    case 32:
        return system(SystemColor::green);
    case 33:
        return system(SystemColor::yellow);
    case 34:
        return system(SystemColor::blue);
    case 35:
        return system(SystemColor::purple);
    case 36:
        return system(SystemColor::cyan);
    case 37:
    case 97:
        return qRgb(255, 255, 255);
    case 90:
        return rgb(0.5, 0.5, 0.5);
    case 91:
        return rgb(1.0, 0.5, 0.5);
    case 92:
        return rgb(0.5, 1.0, 0.5);
    case 93:
        return rgb(1.0, 1.0, 0.5);
    case 94:
        return rgb(0.5, 0.5, 1.0);
    case 95:
        return rgb(1.0, 0.5, 1.0);
    case 96:
        return rgb(0.5, 1.0, 1.0);
    default:
        return std::nullopt;
    }
}

QRgb ANSIParser::color256(int index, bool dark) {
    index = std::clamp(index, 0, 255);
    if (index < 8)
        return *paletteColor(30 + index, dark);
    if (index < 16)
        return *paletteColor(90 + index - 8, dark);
    if (index < 232) {
        static constexpr int levels[] = {0, 95, 135, 175, 215, 255};
        const int i = index - 16;
        return qRgb(levels[i / 36], levels[(i / 6) % 6], levels[i % 6]);
    }
    const int level = 8 + 10 * (index - 232);
    return qRgb(level, level, level);
}

void ANSIParser::feed(QStringView piece, AnsiText& out) {
    // What is shown is about as long as what came in (a control becomes one character or
    // none): one allocation for the whole piece.
    out.text.reserve(out.text.size() + piece.size());
    const char16_t* p = piece.utf16();
    const char16_t* const end = p + piece.size();
    while (p < end) {
        if (m_state != State::ground) {
            if (consumeInSequence(*p))
                ++p;
            continue;
        }
        if (m_pendingCarriageReturn) {
            // A CR alone or the first half of CR LF: either way one line break.
            m_pendingCarriageReturn = false;
            out.append(u"\n", shownColor());
            if (*p == u'\n') {
                ++p;
                continue;
            }
        }
        const char16_t* const q = endOfPlainRun(p, end);
        if (q > p) {
            out.append(QStringView(p, q - p), shownColor());
            p = q;
            continue;
        }
        const char16_t c = *p++;
        if (c == escapeChar && p < end && *p == u'[') {
            // A whole CSI sequence in this piece is read in one go; one split across pieces
            // goes through the state machine character by character.
            const char16_t* q = p + 1;
            while (q < end && *q >= 0x30 && *q <= 0x3F)
                ++q;
            if (q < end && *q >= 0x40 && *q <= 0x7E) {
                const QStringView params(p + 1, q - p - 1);
                const bool isPrivate = std::any_of(params.begin(), params.end(),
                                                   [](QChar ch) { return ch >= u'<' && ch <= u'?'; });
                if (*q == u'm' && params.size() <= maxParamLength && !isPrivate)
                    applySgr(params);
                p = q + 1;
                continue;
            }
        }
        if (c == escapeChar) {
            m_state = State::escape;
        } else if (c == u'\r') {
            m_pendingCarriageReturn = true;
        } else if (c != bell) {
            const char16_t replacement = replacementChar;
            out.append(QStringView(&replacement, 1), shownColor());
        }
    }
}

void ANSIParser::finish(AnsiText& out) {
    if (m_pendingCarriageReturn) {
        m_pendingCarriageReturn = false;
        out.append(u"\n", shownColor());
    }
    m_state = State::ground;
    m_params.clear();
}

bool ANSIParser::consumeInSequence(char16_t c) {
    switch (m_state) {
    case State::ground:
        return false;
    case State::escape:
        if (c == u'[') {
            m_state = State::csi;
            m_params.clear();
            m_csiIsSgr = true;
        } else if (c == u']' || c == u'P' || c == u'X' || c == u'^' || c == u'_') {
            m_state = State::string;
            m_stringLength = 0;
        } else if (c >= 0x20 && c <= 0x2F) {
            m_state = State::escapeIntermediate;
        } else if (c >= 0x30 && c <= 0x7E) {
            m_state = State::ground;
        } else {
            m_state = State::ground;
            return false;
        }
        return true;
    case State::escapeIntermediate:
        if (c >= 0x20 && c <= 0x2F)
            return true;
        m_state = State::ground;
        return c >= 0x30 && c <= 0x7E;
    case State::csi:
        if (c >= 0x30 && c <= 0x3F) {
            if ((c >= u'<' && c <= u'?') || m_params.size() >= maxParamLength)
                m_csiIsSgr = false; // private sequences and overlong parameters are no colour
            else
                m_params.append(QChar(c));
            return true;
        }
        if (c >= 0x20 && c <= 0x2F) {
            m_csiIsSgr = false;
            return true;
        }
        m_state = State::ground;
        if (c >= 0x40 && c <= 0x7E) {
            if (c == u'm' && m_csiIsSgr)
                applySgr(m_params);
            return true;
        }
        return false; // not part of a sequence: the sequence is dropped, the character shown
    case State::string:
        if (c == bell || c == 0x18 || c == 0x1A) {
            m_state = State::ground;
        } else if (c == escapeChar) {
            m_state = State::stringEscape;
        } else if (++m_stringLength > maxStringLength) {
            m_state = State::ground;
            return false;
        }
        return true;
    case State::stringEscape:
        if (c == u'\\') {
            m_state = State::ground;
            return true;
        }
        m_state = State::escape; // an escape inside a string ends it and starts a sequence
        return consumeInSequence(c);
    }
    return true;
}

void ANSIParser::applySgr(QStringView params) {
    // "38;5;n" and "38;2;r;g;b" take their arguments as a unit; "38:5:n" is the same with
    // colons. The parameters are at most maxParamLength characters, so they fit the array.
    // Left unset: every part writes its own entries before any is read (coloured output
    // brings one of these calls every few characters, so clearing them would cost).
    std::array<int, maxParamLength + 1> values;
    std::array<bool, maxParamLength + 1> hasColon;
    qsizetype count = 0;
    int n = 0;
    bool colon = false;
    std::array<int, maxParamLength + 1> sub;
    qsizetype subCount = 0;
    const auto endPart = [&] {
        hasColon[count] = colon;
        if (colon) {
            sub[subCount++] = n;
            // "38:2:cs:r:g:b" carries a colour-space id before the three values.
            if (subCount >= 6 && sub[0] == 38 && sub[1] == 2) {
                m_color = qRgb(std::clamp(sub[subCount - 3], 0, 255), std::clamp(sub[subCount - 2], 0, 255),
                               std::clamp(sub[subCount - 1], 0, 255));
            } else if (subCount >= 3 && sub[0] == 38) {
                qsizetype i = 0;
                applyExtendedColor(sub.data(), subCount, i, true);
            }
        }
        values[count++] = n;
        n = 0;
        colon = false;
        subCount = 0;
    };
    for (QChar ch : params) {
        const char16_t c = ch.unicode();
        if (c >= u'0' && c <= u'9') {
            n = std::min(n * 10 + (c - u'0'), 1000000);
        } else if (c == u':') {
            sub[subCount++] = n;
            n = 0;
            colon = true;
        } else if (c == u';') {
            endPart();
        }
    }
    endPart();

    for (qsizetype i = 0; i < count; ++i) {
        if (hasColon[i])
            continue; // a part with subparameters was applied whole above
        const int code = values[i];
        if (code == 0 || code == 39)
            m_color = defaultColor();
        else if (code == 38 || code == 48 || code == 58)
            applyExtendedColor(values.data(), count, i, code == 38);
        else if (const auto colour = paletteColor(code, m_dark))
            m_color = *colour;
    }
}

// values[i] is 38, 48 or 58; moves i onto the last argument it takes.
void ANSIParser::applyExtendedColor(const int* values, qsizetype count, qsizetype& i, bool foreground) {
    const int kind = i + 1 < count ? values[i + 1] : -1;
    if (kind == 5 && i + 2 < count) {
        const int index = values[i + 2];
        if (foreground && index >= 0 && index <= 255)
            m_color = color256(index, m_dark);
        i += 2;
    } else if (kind == 2 && i + 4 < count) {
        if (foreground)
            m_color = qRgb(std::clamp(values[i + 2], 0, 255), std::clamp(values[i + 3], 0, 255),
                           std::clamp(values[i + 4], 0, 255));
        i += 4;
    } else {
        i = count; // an incomplete colour swallows the rest of the sequence
    }
}
