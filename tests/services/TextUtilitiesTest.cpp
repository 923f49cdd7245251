#include "Services/TextUtilities.h"
#include "QtPrinters.h"
#include "Services/PathUtilities.h"
#include "Services/PlainLine.h"
#include "Services/ProcessSupport.h"

#include <QStringDecoder>
#include <QTextDocument>
#include <gtest/gtest.h>

using namespace TextUtilities;

TEST(TextUtilities, splitLinesKnowsEveryBreak) {
    struct Case {
        QString text;
        QStringList lines;
    };
    const Case cases[] = {
        {"", {""}},
        {"a", {"a"}},
        {"a\n", {"a", ""}},
        {"a\r\nb", {"a", "b"}},
        {"a\rb\n\nc", {"a", "b", "", "c"}},
        {QString("a") + QChar(0x2028) + "b" + QChar(0x85) + "c" + QChar(0x2029), {"a", "b", "c", ""}},
        {"a\x0B"
         "b\x0C"
         "c",
         {"a", "b", "c"}},
        {"\r\r\n", {"", "", ""}},
    };
    for (const Case& c : cases) {
        QStringList got;
        for (QStringView v : splitLines(c.text))
            got << v.toString();
        EXPECT_EQ(got, c.lines) << c.text.toStdString();
        EXPECT_EQ(lineCount(c.text), c.lines.size());
    }
    const auto withBreaks = splitLinesKeepingBreaks(u"x\r\ny\rz");
    ASSERT_EQ(withBreaks.size(), 3);
    EXPECT_EQ(withBreaks[0].lineBreak, u"\r\n");
    EXPECT_EQ(withBreaks[1].lineBreak, u"\r");
    EXPECT_TRUE(withBreaks[2].lineBreak.isEmpty());
}

TEST(TextUtilities, strictUtf8) {
    EXPECT_EQ(decodeUtf8Strict("h\xC3\xA9").value(), QString::fromUtf8("h\xC3\xA9"));
    EXPECT_FALSE(decodeUtf8Strict("bad \xFF byte").has_value());
    EXPECT_FALSE(decodeUtf8Strict("cut \xE2\x82").has_value());
    const auto bom = decodeUtf8Strict("\xEF\xBB\xBFx");
    ASSERT_TRUE(bom.has_value());
    EXPECT_EQ(bom->size(), 2); // the byte-order mark is kept, so saving writes it back
}

TEST(TextUtilities, loneSurrogatesReplacedKeepingLength) {
    QString s = QString("a") + QChar(0xD800) + "b" + QChar(0xD83D) + QChar(0xDE00) + QChar(0xDC00);
    const QString r = replaceLoneSurrogates(s);
    EXPECT_EQ(r.size(), s.size());
    EXPECT_EQ(r[1], QChar(0xFFFD));
    EXPECT_EQ(r[3], QChar(0xD83D));
    EXPECT_EQ(r[5], QChar(0xFFFD));
}

TEST(PathUtilities, extensionsAndNames) {
    struct Case {
        const char* path;
        const char* ext;
        const char* name;
    };
    const Case cases[] = {
        {"/a/b.txt", "txt", "b.txt"},
        {"/a/.bashrc", "", ".bashrc"},
        {"/a/archive.tar.gz", "gz", "archive.tar.gz"},
        {"/a/Makefile", "", "Makefile"},
        {"/a/dir/", "", "dir"},
        {"name.", "", "name."},
        {".config.json", "json", ".config.json"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(PathUtilities::pathExtension(c.path), c.ext) << c.path;
        EXPECT_EQ(PathUtilities::lastPathComponent(c.path), c.name) << c.path;
    }
}

TEST(Utf8StreamDecoder, keepsSplitCharactersWholeAndReplacesInvalidBytes) {
    const QByteArray han = QString::fromUtf8("\xED\x95\x9C").toUtf8(); // one Korean syllable
    Utf8StreamDecoder d;
    QString out = d.decode(QByteArray("a") + han.left(1));
    out += d.decode(han.mid(1, 1));
    out += d.decode(han.mid(2) + "b\xFF"
                                 "c");
    out += d.decode("\xE2\x82");
    out += d.finish();
    EXPECT_EQ(out, QString::fromUtf8("a\xED\x95\x9C"
                                     "b") +
                       QChar(0xFFFD) + "c" + QString::fromUtf8("\xE2\x82"));
}

TEST(Utf8StreamDecoder, keepsItsOwnCopyOfAPieceThatBorrowsAReusedBuffer) {
    // Readers hand over pieces that borrow one read buffer and overwrite it for the next
    // read: a character's first byte held back must not change with the buffer.
    char buffer[4] = {'\xC3', 0, 0, 0};
    Utf8StreamDecoder d;
    QString out = d.decode(QByteArray::fromRawData(buffer, 1));
    buffer[0] = '\xA9';
    buffer[1] = '!';
    out += d.decode(QByteArray::fromRawData(buffer, 2));
    out += d.finish();
    EXPECT_EQ(out, QString::fromUtf8("\xC3\xA9!"));
}

TEST(Utf8StreamDecoder, givesTheTextOfTheWholeStreamWhereverTheReadsEnd) {
    // Valid characters of every length, invalid and overlong sequences, stray continuation
    // bytes, a lead byte cut short by a plain one, and an unfinished character at the end.
    const QByteArray streams[] = {
        QByteArray("a\xC3\xA9\xED\x95\x9C\xF0\x9F\x98\x80z"),
        QByteArray("\xE0\x80\x80x\xF5\x80\x80\x80y\xC0\xAF\x80\xBF"),
        QByteArray("\xED\x95"
                   "A\xF0\x9F\x98"
                   "B\xE2\x82"),
        QByteArray("\xEF\xBB\xBF"
                   "bom\xF4\x90\x80\x80"
                   "big\xED\xA0\x80"
                   "surrogate\xF0"),
    };
    for (const QByteArray& stream : streams) {
        // A byte order mark is text like any other.
        QStringDecoder decoder(QStringConverter::Utf8,
                               QStringConverter::Flag::Stateless | QStringConverter::Flag::ConvertInitialBom);
        const QString whole = decoder.decode(stream);
        // Split into three reads at every pair of places, decoded into one reused text.
        for (qsizetype i = 0; i <= stream.size(); ++i) {
            for (qsizetype j = i; j <= stream.size(); ++j) {
                Utf8StreamDecoder d;
                QString out = QStringLiteral("kept ");
                d.decodeAppend(QByteArrayView(stream).first(i), out);
                d.decodeAppend(QByteArrayView(stream).sliced(i, j - i), out);
                d.decodeAppend(QByteArrayView(stream).sliced(j), out);
                d.finishAppend(out);
                ASSERT_EQ(out, "kept " + whole)
                    << "reads end at " << i << " and " << j << " of " << stream.toHex(' ').toStdString();

                // Told where each run of text came from, a reader rebuilds the same text from the
                // clean bytes as they came and the text of the rest.
                Utf8StreamDecoder told;
                QString decoded;
                QString rebuilt;
                const Utf8StreamDecoder::Source source = [&](QByteArrayView bytes, QStringView text,
                                                             bool clean) {
                    if (clean)
                        ASSERT_EQ(QString(decoder.decode(bytes)), text.toString())
                            << bytes.toByteArray().toHex(' ').toStdString();
                    rebuilt += text;
                };
                told.decodeAppend(QByteArrayView(stream).first(i), decoded, source);
                told.decodeAppend(QByteArrayView(stream).sliced(i, j - i), decoded, source);
                told.decodeAppend(QByteArrayView(stream).sliced(j), decoded, source);
                told.finishAppend(decoded, source);
                ASSERT_EQ(decoded, whole);
                ASSERT_EQ(rebuilt, whole);
            }
        }
    }
}

// Outside text that Qt would read as markup shows as written; other text is left as it is.
TEST(TextUtilities, plainToolTipShowsOutsideTextAsWritten) {
    // What a tooltip shows: Qt takes text that looks like markup as markup.
    const auto shown = [](const QString& tip) {
        if (!Qt::mightBeRichText(tip))
            return tip;
        QTextDocument document;
        document.setHtml(tip);
        return document.toPlainText().replace(QChar(0xA0), u' ').replace(QChar(0x2028), u'\n');
    };
    for (const QString& text :
         {QStringLiteral("<b>x</b><img src=/etc/passwd>"), QStringLiteral("<i>branch</i>"),
          QStringLiteral("a & b <b>tag</b>  two  spaces"), QStringLiteral("<p>subject</p>\nline"),
          QStringLiteral("a < b")}) {
        SCOPED_TRACE(text.toStdString());
        EXPECT_TRUE(Qt::mightBeRichText(text) || text == "a < b");
        const QString tip = TextUtilities::plainToolTip(text);
        EXPECT_EQ(shown(tip), PlainLine::from(text)); // one plain line
        EXPECT_FALSE(tip.contains("<img")) << tip.toStdString();
    }
    // Direction controls and line breaks of outside text cannot reorder or split a tooltip.
    EXPECT_EQ(TextUtilities::plainToolTip(QStringLiteral("evil\u202Etxt.exe\nsecond")), "eviltxt.exe second");
    // Text Qt shows as it is stays as it is.
    for (const QString& text : {QStringLiteral("/home/me/file.txt"), QStringLiteral("a < b"), QString()})
        EXPECT_EQ(TextUtilities::plainToolTip(text), text);
}
