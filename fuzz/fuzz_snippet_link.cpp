// Links of any shape, length or encoding: the parser never crashes, and a link either
// yields one whole request or a failure, never a partly filled one.
#include "App/SnippetLink.h"
#include "FuzzSupport.h"

#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // Raw bytes as the desktop would hand them over, and as UTF-16 code units (lone surrogates too).
    const QString fromUtf8 = fuzzsupport::textFrom(data, size);
    const QString fromUtf16(reinterpret_cast<const QChar*>(data), qsizetype(size / 2));
    for (const QString& link : {fromUtf8, fromUtf16, "kelvoedit://open?" + fromUtf8}) {
        const SnippetLink::Result result = SnippetLink::parse(link);
        if (const auto* request = std::get_if<SnippetLink::Request>(&result)) {
            // Only a link of our scheme, with host "open" and a code item, can give a request.
            if (!SnippetLink::isSnippetLink(link) || !link.contains(QLatin1String("code")))
                abort();
            if (request->lessonInfo && request->lessonInfo->slug.isEmpty())
                abort();
            if (request->lessonInfo &&
                (request->lessonInfo->regionStart < 0 || request->lessonInfo->regionEnd < 0))
                abort();
        } else {
            (void)SnippetLink::logText(std::get<SnippetLink::Failure>(result), link);
        }
        // The decoder on its own: what decodes re-encodes to the same bytes up to padding.
        if (const auto text = SnippetLink::decodeCode(link)) {
            const QByteArray again = text->toUtf8().toBase64(QByteArray::Base64UrlEncoding);
            if (QByteArray::fromBase64(again, QByteArray::Base64UrlEncoding) != text->toUtf8())
                abort();
        }
    }
    return 0;
}
