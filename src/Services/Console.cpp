#include "Console.h"

#include <QMutex>
#include <cstdio>

namespace {
QMutex sinkMutex;
Console::Sink& consoleSink() {
    static Console::Sink s;
    return s;
}
Console::Sink& logSink() {
    static Console::Sink s;
    return s;
}
void write(FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    fputc('\n', stream);
    fflush(stream);
}
} // namespace

namespace Console {
void print(const QString& line) {
    Sink s;
    {
        QMutexLocker lock(&sinkMutex);
        s = consoleSink();
    }
    if (s)
        s(line);
    else
        write(stdout, line);
}
void setSink(Sink sink) {
    QMutexLocker lock(&sinkMutex);
    consoleSink() = std::move(sink);
}
} // namespace Console

namespace SystemLog {
void log(const QString& line) {
    Console::Sink s;
    {
        QMutexLocker lock(&sinkMutex);
        s = logSink();
    }
    if (s)
        s(line);
    else
        write(stderr, line);
}
void setSink(Console::Sink sink) {
    QMutexLocker lock(&sinkMutex);
    logSink() = std::move(sink);
}
} // namespace SystemLog
