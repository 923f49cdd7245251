// What a second launch hands over arrives on a socket other programs of the user can reach:
// any bytes either decode to a hand-over with an absolute working folder, or to nothing; a
// decoded hand-over encodes back to itself, and so does any hand-over a launch could send.
#include "App/SingleInstance.h"
#include "FuzzSupport.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    // The bytes as they come, and after the wire form's first line, so that they reach the JSON.
    const QByteArray header = SingleInstance::encode({QStringLiteral("/"), {}}).split('{').first();
    for (const QByteArray& message : {bytes, header + bytes}) {
        if (const auto handOver = SingleInstance::decode(message)) {
            fuzzsupport::check(QDir::isAbsolutePath(handOver->workingDirectory));
            fuzzsupport::check(SingleInstance::decode(SingleInstance::encode(*handOver)) == handOver);
        }
    }
    // Arguments of any text, split at NUL bytes as a command line would give them.
    const QString text = fuzzsupport::textFrom(data, size);
    SingleInstance::HandOver handOver{QStringLiteral("/work/") + text.section(QChar(0), 0, 0),
                                      text.split(QChar(0))};
    fuzzsupport::check(SingleInstance::decode(SingleInstance::encode(handOver)) == handOver);
    return 0;
}
