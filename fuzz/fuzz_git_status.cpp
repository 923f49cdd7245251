// Any output of "status --porcelain=v1 -z" (and of the other readers) is read without faults.
#include "Features/SourceControl/GitOutputParser.h"
#include "FuzzSupport.h"

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzsupport::textFrom(data, size);
    for (const GitFileStatus& entry : GitOutput::parseStatus(text)) {
        if (entry.path.isEmpty() || entry.path.contains(QChar(u'\0')))
            abort();
        (void)entry.isConflicted();
    }
    (void)GitOutput::currentUpstream(text);
    (void)GitOutput::parseAheadBehind(text);
    (void)GitOutput::parseLocalBranches(text);
    (void)GitOutput::parseRemoteBranches(text);
    for (const GitRemote& remote : GitOutput::parseRemotes(text)) {
        if (remote.url.contains(u':') && remote.url.contains(QStringLiteral("://")) &&
            remote.url.contains(u'@')) {
            // Stripping twice changes nothing more: the shown URL holds no password.
            if (GitOutput::urlWithoutPassword(remote.url) != remote.url)
                abort();
        }
    }
    (void)GitOutput::parseStashes(text);
    (void)GitOutput::parseTags(text);
    (void)GitOutput::parseLog(text);
    return 0;
}
