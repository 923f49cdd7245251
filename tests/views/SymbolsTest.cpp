// Every symbol the code draws is one of the program's own drawings (never the stand-in box),
// the drawings are told apart, and a symbol is painted in the colour it is given.
#include "Style/Symbols.h"

#include <QApplication>
#include <QDirIterator>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QPalette>
#include <QRegularExpression>
#include <QSet>
#include <gtest/gtest.h>

namespace {

QString sourceRoot() {
    return QStringLiteral(KELVO_TEST_DATA_DIR "/../../src");
}

// Lower-case texts that look like symbol names but name something else.
const QSet<QString>& notSymbols() {
    static const QSet<QString> names = {
        QStringLiteral("notes.py"),
        QStringLiteral("console.log"),
        QStringLiteral("b.txt"),
        QStringLiteral("credential.helper"),
        QStringLiteral("platform.openai.com"),
        QStringLiteral("console.anthropic.com"),
    };
    return names;
}

// Symbol names in the sources: every dotted lower-case text (symbol names are dotted words);
// the one-word texts of statements that name a symbol or an icon; texts paired with a
// capitalised label, as in ("trash", "Delete") and {"Themes", "paintpalette"}; and what the
// functions that map a kind to its symbol return.
QMap<QString, QString> symbolNamesInSources() {
    static const QRegularExpression literal(
        QStringLiteral(R"re((?<![\w])"([a-z][a-z0-9]*(?:\.[a-z0-9]+)*)")re"));
    static const QRegularExpression aboutSymbols(QStringLiteral(
        R"re((?<![A-Za-z])(?:Symbols::|SymbolPainter::|symbol\w*|icon\w*|tintedSymbol|paintTinted|badgeSymbol|StatusBar(?:Menu|Item)\())re"));
    static const QRegularExpression nameThenLabel(QStringLiteral(
        R"re((?:QStringLiteral\()?"([a-z][a-z0-9.]*)"\)?,\s*(?:QStringLiteral\()?"[A-Z][^"]{2,}")re"));
    static const QRegularExpression labelThenName(QStringLiteral(
        R"re(\{\s*(?:QStringLiteral\()?"[A-Z][^"]*"\)?,\s*(?:QStringLiteral\()?"([a-z][a-z0-9.]*)")re"));
    static const QRegularExpression mapping(
        QStringLiteral(R"re(^QString [\w:]*(?:symbol|Symbol|icon|Icon)\w*\()re"));
    static const QRegularExpression comment(QStringLiteral(R"re((^|\s)//.*$)re"),
                                            QRegularExpression::MultilineOption);
    static const QRegularExpression preprocessor(QStringLiteral(R"re(^#.*$)re"),
                                                 QRegularExpression::MultilineOption);
    QMap<QString, QString> found; // name -> where
    QDirIterator files(sourceRoot(), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                       QDirIterator::Subdirectories);
    while (files.hasNext()) {
        const QString path = files.next();
        // The symbols' own table, and the reading of git's configuration, whose dotted keys
        // ("core.hookspath") are no symbols.
        if (path.contains(QStringLiteral("/Style/Symbols.")) ||
            path.contains(QStringLiteral("/SourceControl/Trust/")))
            continue;
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly))
            continue;
        QString text = QString::fromUtf8(file.readAll());
        text.remove(comment);
        text.remove(preprocessor);
        const QString where = QDir(sourceRoot()).relativeFilePath(path);
        const auto note = [&](const QString& name) {
            if (!notSymbols().contains(name))
                found.insert(name, where);
        };
        // Functions that map a kind to a symbol name: what they return is one.
        bool inMapping = false;
        for (const QString& line : text.split(QLatin1Char('\n'))) {
            if (mapping.match(line).hasMatch())
                inMapping = true;
            else if (line == QLatin1String("}"))
                inMapping = false;
            if (!inMapping || !line.contains(QLatin1String("return")))
                continue;
            for (auto it = literal.globalMatch(line); it.hasNext();)
                note(it.next().captured(1));
        }
        for (const QString& statement : text.split(QLatin1Char(';'))) {
            const bool symbolic = aboutSymbols.match(statement).hasMatch();
            for (auto it = literal.globalMatch(statement); it.hasNext();) {
                const QString name = it.next().captured(1);
                if (name.contains(QLatin1Char('.')) || symbolic)
                    note(name);
            }
            if (!where.startsWith(QLatin1String("Views/")))
                continue; // tables of words elsewhere (languages, completions) name no symbols
            for (const QRegularExpression* pair : {&nameThenLabel, &labelThenName})
                for (auto it = pair->globalMatch(statement); it.hasNext();)
                    note(it.next().captured(1));
        }
    }
    return found;
}

QImage drawn(const QString& name, int size, const QColor& colour = Qt::black) {
    return Symbols::pixmap(name, size, colour).toImage().convertToFormat(QImage::Format_ARGB32);
}

int coveredPixels(const QImage& image) {
    int covered = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            covered += qAlpha(image.pixel(x, y)) > 128 ? 1 : 0;
    return covered;
}

} // namespace

TEST(Symbols, everySymbolNameInTheSourcesHasItsOwnDrawing) {
    const QMap<QString, QString> used = symbolNamesInSources();
    // The names this check once missed: the scan must keep finding them.
    for (const char* known :
         {"checkmark", "checkmark.circle.fill", "circle", "arrow.triangle.merge", "pencil", "tag", "tag.fill",
          "trash", "cloud", "doc", "swift", "terminal", "gear"})
        EXPECT_TRUE(used.contains(QString::fromLatin1(known))) << known;

    const QStringList drawings = Symbols::names();
    for (auto it = used.cbegin(); it != used.cend(); ++it) {
        EXPECT_TRUE(drawings.contains(it.key()))
            << it.key().toStdString() << " (" << it.value().toStdString() << ") has no drawing";
        EXPECT_TRUE(Symbols::has(it.key())) << it.key().toStdString();
    }
}

TEST(Symbols, everyDrawingShowsAndNoTwoAreTheSame) {
    const QStringList names = Symbols::names();
    ASSERT_FALSE(names.isEmpty());
    QList<QImage> images;
    for (const QString& name : names) {
        const QImage image = drawn(name, 24);
        const int covered = coveredPixels(image);
        EXPECT_GT(covered, 15) << name.toStdString() << " draws (almost) nothing";
        EXPECT_LT(covered, 24 * 24 * 3 / 4) << name.toStdString() << " is a blot";
        images.append(image);
    }
    for (int i = 0; i < names.size(); ++i)
        for (int j = i + 1; j < names.size(); ++j)
            EXPECT_NE(images[i], images[j])
                << names[i].toStdString() << " and " << names[j].toStdString() << " look the same";
}

TEST(Symbols, anUnknownNameIsTheStandInBoxNotADrawing) {
    EXPECT_FALSE(Symbols::has(QStringLiteral("no.such.symbol")));
    EXPECT_FALSE(Symbols::names().contains(QStringLiteral("no.such.symbol")));
    // Still something on screen, so a mistake shows instead of leaving a hole.
    EXPECT_GT(coveredPixels(drawn(QStringLiteral("no.such.symbol"), 24)), 0);
}

TEST(Symbols, aTintedSymbolIsPaintedInItsColourAndAPlainOneInTheTextColour) {
    const QColor orange(255, 149, 0);
    const QImage tinted = drawn(QStringLiteral("exclamationmark.triangle.fill"), 32, orange);
    int opaque = 0;
    for (int y = 0; y < tinted.height(); ++y)
        for (int x = 0; x < tinted.width(); ++x) {
            const QRgb px = tinted.pixel(x, y);
            if (qAlpha(px) < 250)
                continue;
            ++opaque;
            EXPECT_EQ(QColor(px).rgb(), orange.rgb());
        }
    EXPECT_GT(opaque, 50);

    // Without a tint the symbol follows the application's text colour, as the palette changes.
    const QPalette saved = QApplication::palette();
    for (const QColor text : {QColor(Qt::black), QColor(240, 240, 240)}) {
        QPalette palette = saved;
        palette.setColor(QPalette::WindowText, text);
        QApplication::setPalette(palette);
        const QImage plain = Symbols::icon(QStringLiteral("checkmark")).pixmap(32, 32).toImage();
        QColor darkest;
        for (int y = 0; y < plain.height(); ++y)
            for (int x = 0; x < plain.width(); ++x)
                if (qAlpha(plain.pixel(x, y)) == 255)
                    darkest = QColor(plain.pixel(x, y));
        EXPECT_EQ(darkest.rgb(), text.rgb());
        // Disabled, it is fainter.
        const QImage disabled =
            Symbols::icon(QStringLiteral("checkmark")).pixmap(32, 32, QIcon::Disabled).toImage();
        int maxAlpha = 0;
        for (int y = 0; y < disabled.height(); ++y)
            for (int x = 0; x < disabled.width(); ++x)
                maxAlpha = std::max(maxAlpha, qAlpha(disabled.pixel(x, y)));
        EXPECT_LT(maxAlpha, 128);
    }
    QApplication::setPalette(saved);
}
