// Every walk over text from outside (documents, theme and settings files) at a depth of a
// million: it finishes, and where it refuses, it says why.
#include "App/Preferences/PreferencesService.h"
#include "Core/Editor/EditorTheme.h"
#include "Core/Editor/Extended/BracketMatching.h"
#include "Core/Editor/FoldDetectors.h"
#include "Features/Formatter/JSONFormatter.h"
#include "Services/UserDefaults.h"
#include "TestEnvironment.h"

#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {

constexpr int million = 1000000;

QString nested(const char* open, const char* close, int depth = million) {
    return QString::fromLatin1(open).repeated(depth) + QString::fromLatin1(close).repeated(depth);
}

} // namespace

TEST(DeepNesting, jsonFormatterRefusesWithAReason) {
    const QString deep = nested("{\"a\":", "}");
    QString error;
    EXPECT_EQ(JSONFormatter::format(deep, 2, &error), deep);
    EXPECT_EQ(error, "The JSON is nested more than 1000 levels deep.");
}

TEST(DeepNesting, themeAndSettingsFilesAreRefusedWithAReason) {
    const QByteArray deep = nested("{\"background\":", "}").toUtf8();
    QString error;
    EXPECT_FALSE(EditorTheme::fromJsonBytes(deep, &error));
    EXPECT_TRUE(error.contains("too deeply nested")) << error.toStdString();

    QTemporaryDir dir(kelvotest::testHome() + "/deep-XXXXXX");
    UserDefaults defaults(dir.path() + "/settings.ini");
    PreferencesService preferences(defaults);
    const PreferencesService::ImportResult result =
        preferences.importSettings(nested("{\"fontSize\":", "}").toUtf8());
    EXPECT_FALSE(result.accepted);
    EXPECT_TRUE(result.error.contains("too deeply nested")) << result.error.toStdString();
}

TEST(DeepNesting, foldingAndBracketMatchingFinish) {
    // Fold detection keeps its open regions on a stack of its own. One line per level, so
    // every level makes a region; a tenth of the depth keeps the test short (a million
    // regions take long to sort) and is still far deeper than a recursive walk could go.
    const QString braces = nested("{\n", "}\n", million / 10);
    EXPECT_EQ(FoldDetectors::detect(braces, Language::javascript).size(), million / 10 - 1);
    const QString tags = nested("<a>\n", "</a>\n", million / 10);
    EXPECT_EQ(FoldDetectors::detect(tags, Language::xml).size(), million / 10 - 1);

    const QString brackets = nested("(", ")");
    EXPECT_EQ(BracketMatching::matchingBracket(brackets, 1), 2 * million - 1);
    EXPECT_EQ(BracketMatching::matchingBracket(brackets, 2 * million), 0);
}
