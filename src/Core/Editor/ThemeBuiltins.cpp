// The six built-in themes. Every colour is given as "#RRGGBB", so every alpha is 1.
#include "EditorTheme.h"

namespace {

// One built-in theme in source form: its name, whether it is dark, and its seventeen colours as
// hex strings.
struct HexTheme {
    const char* name;
    bool isDark;
    // Colours in field order, backgroundColor to attributeColor.
    const char* colors[17];
};

EditorTheme makeTheme(const HexTheme& t) {
    // Converts entry i of the colour array; the seventeen indices below are the only ones used.
    auto c = [&](int i) { return CodableColor::fromHex(QString::fromLatin1(t.colors[i])); };
    // EditorTheme is built positionally, so the order of c(0) to c(16) must match its field order
    // after name and isDark. For example, Monokai's c(0) "#272822" becomes backgroundColor and
    // c(7) "#F92672" becomes keywordColor. Reordering either the array or the struct's fields
    // silently swaps colours.
    return EditorTheme{QString::fromUtf8(t.name),
                       t.isDark,
                       c(0),
                       c(1),
                       c(2),
                       c(3),
                       c(4),
                       c(5),
                       c(6),
                       c(7),
                       c(8),
                       c(9),
                       c(10),
                       c(11),
                       c(12),
                       c(13),
                       c(14),
                       c(15),
                       c(16)};
}

// clang-format off
//                     background text       cursor     selection  lineNumber currentLine gutter    keyword    string     comment    number     type       function   variable   operator   preproc.   attribute
constexpr HexTheme monokaiHex{"Monokai", true,
    {"#272822", "#F8F8F2", "#F8F8F0", "#49483E", "#75715E", "#3E3D32", "#272822", "#F92672", "#E6DB74", "#75715E", "#AE81FF", "#66D9EF", "#A6E22E", "#FD971F", "#F92672", "#F92672", "#A6E22E"}};
// Each row follows the column header above. Background and gutter share a value in several themes,
// and one hex can serve several roles, such as Dracula's keyword, operator and preprocessor.
constexpr HexTheme draculaHex{"Dracula", true,
    {"#282A36", "#F8F8F2", "#F8F8F2", "#44475A", "#6272A4", "#44475A", "#282A36", "#FF79C6", "#F1FA8C", "#6272A4", "#BD93F9", "#8BE9FD", "#50FA7B", "#FFB86C", "#FF79C6", "#FF79C6", "#50FA7B"}};
constexpr HexTheme solarizedDarkHex{"Solarized Dark", true,
    {"#002B36", "#839496", "#839496", "#073642", "#586E75", "#073642", "#002B36", "#859900", "#2AA198", "#586E75", "#D33682", "#B58900", "#268BD2", "#CB4B16", "#859900", "#CB4B16", "#268BD2"}};
constexpr HexTheme oneDarkHex{"One Dark", true,
    {"#282C34", "#ABB2BF", "#528BFF", "#3E4451", "#4B5263", "#2C313C", "#282C34", "#C678DD", "#98C379", "#5C6370", "#D19A66", "#E5C07B", "#61AFEF", "#E06C75", "#56B6C2", "#C678DD", "#D19A66"}};
// The only built-in with isDark false, so choosing it switches the application to the light
// palette.
constexpr HexTheme githubLightHex{"GitHub Light", false,
    {"#FFFFFF", "#24292E", "#24292E", "#C8C8FA", "#959DA5", "#FFFBDD", "#FAFBFC", "#D73A49", "#032F62", "#6A737D", "#005CC5", "#6F42C1", "#6F42C1", "#E36209", "#D73A49", "#D73A49", "#6F42C1"}};
constexpr HexTheme neonKelvoHex{"Neon Kelvo", true,
    {"#090611", "#F7F4FF", "#D61CFF", "#8B1EFF", "#6C6788", "#131122", "#131122", "#D61CFF", "#FF7BE5", "#6C6788", "#00CFFF", "#B8FF35", "#33F5FF", "#FF4FCF", "#F03DFF", "#FF3FA8", "#D7FF70"}};
// clang-format on

} // namespace

// Built on first call as a function-local static and then returned by reference. The reference
// stays valid for the rest of the program, and later calls do no parsing.
const EditorTheme& EditorTheme::monokai() {
    static const EditorTheme theme = makeTheme(monokaiHex);
    return theme;
}

const EditorTheme& EditorTheme::dracula() {
    static const EditorTheme theme = makeTheme(draculaHex);
    return theme;
}

const EditorTheme& EditorTheme::solarizedDark() {
    static const EditorTheme theme = makeTheme(solarizedDarkHex);
    return theme;
}

const EditorTheme& EditorTheme::oneDark() {
    static const EditorTheme theme = makeTheme(oneDarkHex);
    return theme;
}

const EditorTheme& EditorTheme::githubLight() {
    static const EditorTheme theme = makeTheme(githubLightHex);
    return theme;
}

const EditorTheme& EditorTheme::neonKelvo() {
    static const EditorTheme theme = makeTheme(neonKelvoHex);
    return theme;
}

// Copies of the six built-ins in a fixed order. ThemeManager starts its list of available themes
// with this list and appends file themes after it. It also rejects a file theme whose name matches
// one of these.
const QList<EditorTheme>& EditorTheme::allThemes() {
    static const QList<EditorTheme> themes{monokai(), dracula(),     solarizedDark(),
                                           oneDark(), githubLight(), neonKelvo()};
    return themes;
}
