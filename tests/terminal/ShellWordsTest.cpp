// Completion writes a name as one shell word; the built-in commands read the words the same way,
// so what Tab completes is what cd enters.
#include "Features/Terminal/ShellQuoting.h"
#include "QtPrinters.h"
#include "TerminalFixture.h"

#include <QDir>
#include <QTemporaryDir>
#include <gtest/gtest.h>

using kelvotest::Terminal;

namespace {

QStringList texts(const ShellQuoting::Words& read) {
    QStringList list;
    for (const ShellQuoting::Word& word : read.words)
        list << word.text;
    return list;
}

const QStringList oddNames = {"my folder", "it's",  "a\"b",       "$HOME", "back\\slash", "~",
                              "tab\there", "-dash", "semi;colon", "star*", "  lead",      "é ü"};

} // namespace

TEST(ShellWords, readsBackWhatQuoteWrites) {
    for (const QString& name : oddNames + QStringList{"plain", "a=b", "=eq", ""}) {
        SCOPED_TRACE(name.toStdString());
        const ShellQuoting::Words read = ShellQuoting::words("cd " + ShellQuoting::quote(name));
        EXPECT_FALSE(read.open);
        EXPECT_EQ(texts(read), (QStringList{"cd", name}));
        EXPECT_FALSE(read.words.last().plainTilde);
    }
    const struct {
        QString line;
        QStringList words;
        bool open;
        bool endsInBlank;
    } cases[] = {
        {"cd  a\tb ", {"cd", "a", "b"}, false, true},
        {R"(cd "x \" \\ \$ \` \n")", {"cd", R"(x " \ $ ` \n)"}, false, false},
        {R"(cd a\ b)", {"cd", "a b"}, false, false},
        {"cd 'my fo", {"cd", "my fo"}, true, false},
        {"cd \"my", {"cd", "my"}, true, false},
        {"cd my\\", {"cd", "my"}, true, false},
        {"", {}, false, false},
        {"   ", {}, false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line.toStdString());
        const ShellQuoting::Words read = ShellQuoting::words(c.line);
        EXPECT_EQ(texts(read), c.words);
        EXPECT_EQ(read.open, c.open);
        EXPECT_EQ(read.endsInBlank, c.endsInBlank);
    }
    EXPECT_TRUE(ShellQuoting::words(u"cd ~/x").words.last().plainTilde);
    EXPECT_FALSE(ShellQuoting::words(u"cd '~/x'").words.last().plainTilde);
}

// Tab on the first letters of each odd name completes it, and the built-in cd then enters it.
TEST(ShellWords, whatTabCompletesCdEnters) {
    Terminal t;
    QTemporaryDir dir(kelvotest::testHome() + "/words-XXXXXX");
    const QString root = QFileInfo(dir.path()).canonicalFilePath();
    for (const QString& name : oddNames)
        ASSERT_TRUE(QDir(root).mkpath(name + "/inner")) << name.toStdString();
    for (const QString& name : oddNames) {
        SCOPED_TRACE(name.toStdString());
        t.session.executeCommand("cd " + ShellQuoting::quote(root));
        ASSERT_EQ(t.session.currentDirectory(), root);
        // Each name is the only one that begins with its first two characters.
        const std::optional<QString> completed =
            t.session.getTabCompletion("cd " + ShellQuoting::quote(name.left(2)));
        if (name == "my folder")
            EXPECT_EQ(completed, "cd 'my folder'");
        ASSERT_TRUE(completed.has_value());
        // Completing further inside the quoted name reads the quotes too.
        const std::optional<QString> deeper = t.session.getTabCompletion(*completed + "/in");
        ASSERT_TRUE(deeper.has_value());
        t.session.executeCommand(*deeper);
        EXPECT_EQ(t.session.currentDirectory(), root + "/" + name + "/inner");
        EXPECT_FALSE(t.text().contains("no such directory")) << t.text().toStdString();
    }
    // An unfinished quote completes too, and a typed quoted name is entered as itself.
    t.session.executeCommand("cd " + ShellQuoting::quote(root));
    EXPECT_EQ(t.session.getTabCompletion("cd 'my fo"), "cd 'my folder'");
    t.session.executeCommand("cd \"my folder\"/inner");
    EXPECT_EQ(t.session.currentDirectory(), root + "/my folder/inner");
    // What was not found is named as it was read.
    t.session.executeCommand("cd 'no folder'");
    EXPECT_TRUE(t.text().contains("\ncd: no such directory: no folder")) << t.text().toStdString();
    // "~/" still names the home folder, and completes below it.
    t.session.executeCommand("cd ~/");
    EXPECT_EQ(t.session.currentDirectory(), QDir::cleanPath(QDir::homePath()));
}
