// The question before a link's snippet runs, and the lesson page's address, for any text a
// link can carry:
// - the shown pieces cover the code exactly, in order, so what is shown is what runs;
// - the shown text holds no character that would hide (only markers stand for those), and it
//   has a line for every line of the code;
// - a link's title or slug is one quoted line of bounded length with nothing hidden in it;
// - the lesson address stays on the lesson scheme and host, the slug one path segment.
#include "App/RunQuestion.h"
#include "FuzzSupport.h"
#include "Models/LessonInfo.h"
#include "Services/TextUtilities.h"

#include <QUrl>
#include <cstddef>
#include <cstdint>

namespace {

void checkShownCode(const QString& code) {
    QString covered;
    qsizetype shownBreaks = 0;
    for (const RunQuestion::ShownPiece& piece : RunQuestion::shownPieces(code)) {
        fuzzsupport::check(piece.start == covered.size() && piece.length > 0);
        const QStringView source = QStringView(code).mid(piece.start, piece.length);
        covered += source;
        if (!piece.marker) {
            // Shown as itself; a CR LF pair is shown as one line break.
            fuzzsupport::check(piece.shown == source || (source == u"\r\n" && piece.shown == u"\n"));
        }
        for (qsizetype i = 0; i < piece.shown.size(); ++i) {
            const QChar c = piece.shown[i];
            if (c == u'\n') {
                ++shownBreaks;
                continue;
            }
            if (c == u'\t') {
                fuzzsupport::check(piece.marker && i > 0 && piece.shown[i - 1] == QChar(0x2192));
                continue;
            }
            const char32_t u = c.isHighSurrogate() && i + 1 < piece.shown.size()
                                   ? QChar::surrogateToUcs4(c, piece.shown[++i])
                                   : c.unicode();
            fuzzsupport::check(!RunQuestion::isShownAsMarker(u));
        }
    }
    fuzzsupport::check(covered == code);
    // Runs of empty lines are shown as one marker line, so the shown text has at most as many.
    const qsizetype lines = TextUtilities::lineCount(code);
    fuzzsupport::check(shownBreaks <= lines - 1);
    // The question counts lines as the gutter numbers them: a final line break adds none.
    const bool endsWithBreak =
        !code.isEmpty() && QStringView(u"\n\u000B\u000C\r\u0085\u2028\u2029").contains(code.back());
    const qsizetype gutterLines = code.isEmpty() ? 0 : lines - (endsWithBreak ? 1 : 0);
    fuzzsupport::check(RunQuestion::prompt(code, Language::python, std::nullopt).lineCount == gutterLines);
    fuzzsupport::check(RunQuestion::prompt(code, Language::python, std::nullopt).code == code);
}

void checkLinkText(const QString& text) {
    const QString quoted = RunQuestion::quotedLinkText(text);
    fuzzsupport::check(quoted.startsWith(QChar(0x201C)) && quoted.endsWith(QChar(0x201D)));
    fuzzsupport::check(quoted.size() <= RunQuestion::linkTextMaxLength + 3);
    const QStringView inner = QStringView(quoted).mid(1, quoted.size() - 2);
    for (qsizetype i = 0; i < inner.size(); ++i) {
        const QChar c = inner[i];
        fuzzsupport::check(c != QChar(0x201C) && c != QChar(0x201D) && c != u'"');
        const char32_t u =
            c.isHighSurrogate() && i + 1 < inner.size() ? QChar::surrogateToUcs4(c, inner[++i]) : c.unicode();
        fuzzsupport::check(u == u' ' || !RunQuestion::isShownAsMarker(u));
    }
}

void checkLessonURL(const QString& slug, const std::optional<QString>& lang, bool lessonApp) {
    LessonInfo::setSchemeHandlerQuery([lessonApp](const QString&) { return lessonApp; });
    const LessonInfo info{slug, std::nullopt, 1, 1, {}, lang};
    const std::optional<QUrl> url = info.lessonURL();
    if (!url)
        return;
    const QUrl expected =
        lessonApp ? QUrl(QStringLiteral("quenlow://lesson")) : QUrl(LessonInfo::webAddress());
    fuzzsupport::check(url->scheme() == expected.scheme() && url->host() == expected.host());
    fuzzsupport::check(url->port() == expected.port() && url->userInfo().isEmpty() && !url->hasFragment());
    // The slug is the one segment after the lesson prefix.
    const QString prefix = lessonApp ? QStringLiteral("/") : expected.path() + QStringLiteral("/lesson/");
    const QString path = url->path(QUrl::FullyEncoded);
    fuzzsupport::check(path.startsWith(prefix));
    const QString segment = path.mid(prefix.size());
    fuzzsupport::check(!segment.contains(u'/') && segment != u"." && segment != u"..");
    fuzzsupport::check(QUrl::fromPercentEncoding(segment.toUtf8()) == slug);
    fuzzsupport::check(url->hasQuery() == lang.has_value());
    if (lang)
        fuzzsupport::check(QUrl::fromPercentEncoding(url->query(QUrl::FullyEncoded).mid(5).toUtf8()) ==
                           *lang);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzsupport::textFrom(data, size);
    const QString units(reinterpret_cast<const QChar*>(data), qsizetype(size / 2)); // lone surrogates too
    for (const QString& code : {text, units}) {
        checkShownCode(code);
        checkLinkText(code);
    }
    const qsizetype cut = text.indexOf(u'&');
    const QString slug = cut < 0 ? text : text.left(cut);
    const std::optional<QString> lang = cut < 0 ? std::nullopt : std::optional(text.mid(cut + 1));
    if (!slug.isEmpty()) {
        checkLessonURL(slug, lang, true);
        checkLessonURL(slug, lang, false);
    }
    return 0;
}
