/*
 * Sends printed lines and log lines each to a replaceable function, or to standard output or
 * standard error when none is set. Both sinks share one mutex, which guards only replacing and
 * copying them.
 */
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
// Flushed after each line, so every line reaches the stream as soon as it is printed.
void write(FILE* stream, const QString& line) {
    const QByteArray bytes = line.toUtf8();
    fwrite(bytes.constData(), 1, size_t(bytes.size()), stream);
    fputc('\n', stream);
    fflush(stream);
}
// The sink is copied under the lock and called outside it, so a sink may print in turn.
void emitLine(const Console::Sink& sink, FILE* stream, const QString& line) {
    Console::Sink s;
    {
        QMutexLocker lock(&sinkMutex);
        s = sink;
    }
    if (s)
        s(line);
    else
        write(stream, line);
}
// Takes the same lock that emitLine copies under, so a sink is never read while it is half
// replaced.
void replaceSink(Console::Sink& sink, Console::Sink replacement) {
    QMutexLocker lock(&sinkMutex);
    sink = std::move(replacement);
}
} // namespace

namespace Console {
void print(const QString& line) {
    emitLine(consoleSink(), stdout, line);
}
void setSink(Sink sink) {
    replaceSink(consoleSink(), std::move(sink));
}
} // namespace Console

namespace SystemLog {
void log(const QString& line) {
    emitLine(logSink(), stderr, line);
}
void setSink(Console::Sink sink) {
    replaceSink(logSink(), std::move(sink));
}
} // namespace SystemLog
