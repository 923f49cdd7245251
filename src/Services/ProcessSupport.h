#pragma once

#include <QByteArray>
#include <QString>

class QProcess;

namespace ProcessSupport {

// Standard input from the null device and a new session (no controlling terminal).
// Call before start(); a caller that feeds standard input on purpose passes false.
void prepare(QProcess& process, bool nullStandardInput = true);

// The first executable among `candidates` (absolute paths), else `program` found
// through PATH, else empty.
QString findExecutable(const QStringList& candidates, const QString& program);

} // namespace ProcessSupport

// Decodes one output stream piece by piece: a character split across two reads is
// kept whole, invalid bytes become U+FFFD, nothing is dropped.
class Utf8StreamDecoder {
public:
    QString decode(const QByteArray& bytes);
    // Whatever is left at the end of the stream (an incomplete sequence becomes U+FFFD).
    QString finish();

private:
    QByteArray m_pending; // the start of a sequence whose remaining bytes have not come yet
};
