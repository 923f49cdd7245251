/*
 * Checks the colour type that themes are built from, then the built-in editor themes. Colours are
 * read from hex text, keep components outside 0..1 when stored and sent through JSON, have only
 * alpha limited when turned into a QColor, and compare and hash on all four components. Themes are
 * pinned by their list order, dark flag and one sample colour per theme. Every built-in must
 * survive a JSON round trip, and strict decoding must name the key or problem behind each kind of
 * bad input.
 */
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/CodableColor.h"

#include <QJsonDocument>
#include <QSet>
#include <cmath>
#include <gtest/gtest.h>

TEST(CodableColor, hexReadsRgbIgnoringWhiteSpaceAndHash) {
    // Each pair of hex digits is one component over 255, e.g. "27" is 39 and gives 39 / 255.
    const CodableColor expected{39 / 255.0, 40 / 255.0, 34 / 255.0, 1.0};
    // White space around the text, any "#" and a "0x" prefix do not change the result.
    for (const char* text : {"#272822", "  #272822\n", "272822", "\t#272822 ", "#27#2822", "0x272822"})
        EXPECT_EQ(CodableColor::fromHex(QString::fromLatin1(text)), expected) << text;
    // Text with no readable digits, or starting with a character other than a digit or these
    // prefixes, gives opaque black.
    const CodableColor black{0, 0, 0, 1};
    for (const char* text : {"", "#", "zz1234", "-#123456", "#GG0000"})
        EXPECT_EQ(CodableColor::fromHex(QString::fromLatin1(text)), black) << text;
    // Digits are read up to the first other character; bits above 24 are ignored.
    EXPECT_EQ(CodableColor::fromHex(u"#ABg"), (CodableColor{0, 0, 0xAB / 255.0, 1}));
    // Only the low 24 bits of 0x12FF0000 count, leaving FF0000: full red.
    EXPECT_EQ(CodableColor::fromHex(u"#12FF0000"), (CodableColor{1, 0, 0, 1}));
}

TEST(CodableColor, storedValuesAreNeverClampedOnlyAlphaWhenPainted) {
    const CodableColor wide{2.0, -1.0, 0.5, 1.5};
    EXPECT_EQ(wide.red, 2.0);
    EXPECT_EQ(wide.green, -1.0);
    // A JSON round trip keeps the values outside 0..1 unchanged.
    const auto decoded = CodableColor::fromJson(wide.toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(*decoded, wide);
    const QColor painted = wide.toQColor();
    EXPECT_TRUE(painted.isValid());
    // When painted, alpha 1.5 becomes 1 while red 2 and green -1 are passed on as they are.
    EXPECT_FLOAT_EQ(painted.alphaF(), 1.0f);
    EXPECT_FLOAT_EQ(painted.redF(), 2.0f);
    EXPECT_FLOAT_EQ(painted.greenF(), -1.0f);
    // Alpha -3 becomes 0.
    EXPECT_FLOAT_EQ((CodableColor{0, 0, 0, -3}).toQColor().alphaF(), 0.0f);
    const CodableColor broken{NAN, INFINITY, 0, NAN};
    // NaN and infinite components still give a valid QColor.
    EXPECT_TRUE(broken.toQColor().isValid());
}

TEST(CodableColor, equalityAndHashTakeAllFourComponents) {
    const CodableColor a{0.1, 0.2, 0.3, 1};
    CodableColor b = a;
    EXPECT_EQ(a, b);
    EXPECT_EQ(qHash(a), qHash(b));
    // Changing only alpha must make the colours unequal, so the set of a, b, a holds two.
    b.alpha = 0.5;
    EXPECT_NE(a, b);
    EXPECT_EQ((QSet<CodableColor>{a, b, a}).size(), 2);
}

TEST(EditorTheme, builtInsInOrderWithTheirColours) {
    QStringList names;
    for (const EditorTheme& t : EditorTheme::allThemes())
        names << t.name;
    EXPECT_EQ(names, (QStringList{"Monokai", "Dracula", "Solarized Dark", "One Dark", "GitHub Light",
                                  "Neon Kelvo"}));
    // Every built-in theme is dark except GitHub Light.
    for (const EditorTheme& t : EditorTheme::allThemes())
        EXPECT_EQ(t.isDark, t.name != "GitHub Light") << qPrintable(t.name);
    // A few cells of the table, one per theme and field group.
    EXPECT_EQ(EditorTheme::monokai().keywordColor, CodableColor::fromHex(u"#F92672"));
    EXPECT_EQ(EditorTheme::dracula().selectionColor, CodableColor::fromHex(u"#44475A"));
    EXPECT_EQ(EditorTheme::solarizedDark().preprocessorColor, CodableColor::fromHex(u"#CB4B16"));
    EXPECT_EQ(EditorTheme::oneDark().cursorColor, CodableColor::fromHex(u"#528BFF"));
    EXPECT_EQ(EditorTheme::githubLight().currentLineColor, CodableColor::fromHex(u"#FFFBDD"));
    EXPECT_EQ(EditorTheme::neonKelvo().attributeColor, CodableColor::fromHex(u"#D7FF70"));
    EXPECT_EQ(EditorTheme::neonKelvo().backgroundColor, CodableColor::fromHex(u"#090611"));
    // Each call returns the same object, not a new copy.
    EXPECT_EQ(&EditorTheme::monokai(), &EditorTheme::monokai());
}

TEST(EditorTheme, equalityTakesEveryFieldNotJustTheName) {
    EditorTheme changed = EditorTheme::monokai();
    EXPECT_EQ(changed, EditorTheme::monokai());
    // A change of 1e-9 in one component of one colour is enough to make the themes unequal and
    // their hashes differ, while id() is unchanged.
    changed.gutterColor.blue += 1e-9;
    EXPECT_NE(changed, EditorTheme::monokai());
    EXPECT_EQ(changed.id(), EditorTheme::monokai().id());
    EXPECT_NE(qHash(changed), qHash(EditorTheme::monokai()));
}

TEST(EditorTheme, encodedThemeIsAValidThemeFile) {
    for (const EditorTheme& t : EditorTheme::allThemes()) {
        const auto decoded = EditorTheme::fromJsonBytes(t.toJsonBytes());
        ASSERT_TRUE(decoded) << qPrintable(t.name);
        EXPECT_EQ(*decoded, t);
    }
    // Monokai's JSON has 19 keys, preprocessorColor among them.
    const QStringList keys = EditorTheme::monokai().toJson().keys();
    EXPECT_EQ(keys.size(), 19);
    EXPECT_TRUE(keys.contains("preprocessorColor"));
}

TEST(EditorTheme, strictDecodingNamesWhatIsWrong) {
    const QJsonObject good = EditorTheme::dracula().toJson();
    // Each helper builds the bytes of Dracula's JSON with one key removed, replaced or renamed.
    auto without = [&](const QString& key) {
        QJsonObject o = good;
        o.remove(key);
        return QJsonDocument(o).toJson();
    };
    auto with = [&](const QString& key, const QJsonValue& value) {
        QJsonObject o = good;
        o.insert(key, value);
        return QJsonDocument(o).toJson();
    };
    auto renamed = [&](const QString& from, const QString& to) {
        QJsonObject o = good;
        o.insert(to, o.take(from));
        return QJsonDocument(o).toJson();
    };
    // Text colours with alpha removed, or with red given as a string.
    QJsonObject noAlpha = good.value("textColor").toObject();
    noAlpha.remove("alpha");
    QJsonObject textRed = good.value("textColor").toObject();
    textRed.insert("red", "1");
    const struct {
        const char* name;
        QByteArray bytes;
        const char* reason;
    } cases[] = {
        {"notJson", "{name:", "not valid JSON"},
        {"array", "[1, 2]", "not an object"},
        {"missingName", without("name"), "missing key \"name\""},
        {"nameNotString", with("name", 3), "\"name\" is not a string"},
        {"isDarkAsString", with("isDark", "true"), "\"isDark\" is not a boolean"},
        {"missingColour", without("attributeColor"), "missing key \"attributeColor\""},
        {"colourNotObject", with("textColor", "#fff"), "\"textColor\": a colour is not an object"},
        {"missingAlpha", with("textColor", noAlpha), "\"textColor\": missing key \"alpha\""},
        {"componentAsString", with("textColor", textRed), "\"textColor\": \"red\" is not a number"},
        {"keyInOtherCase", renamed("isDark", "IsDark"), "missing key \"isDark\""},
    };
    // Each bad input must fail and its error text must contain the expected reason; key names are
    // matched case-sensitively, so "IsDark" leaves "isDark" missing.
    for (const auto& c : cases) {
        QString error;
        EXPECT_FALSE(EditorTheme::fromJsonBytes(c.bytes, &error)) << c.name;
        EXPECT_TRUE(error.contains(QLatin1String(c.reason))) << c.name << ": " << qPrintable(error);
    }
    // Extra keys are ignored; whole numbers and values outside 0..1 are taken as they are.
    QJsonObject extra = good;
    extra.insert("comment", "mine");
    QJsonObject wide = good.value("textColor").toObject();
    wide.insert("red", 2);
    wide.insert("green", -1);
    extra.insert("textColor", wide);
    const auto decoded = EditorTheme::fromJsonBytes(QJsonDocument(extra).toJson());
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->textColor.red, 2.0);
    EXPECT_EQ(decoded->textColor.green, -1.0);
}
