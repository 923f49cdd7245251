// Clone addresses of any text: the folder name an address suggests never holds the address's
// password or user name, never holds "/", and is either refused with a reason or names one
// new folder right inside the parent.
#include "Features/SourceControl/CloneRules.h"
#include "FuzzSupport.h"

#include <QDir>
#include <cstddef>
#include <cstdint>

namespace {

void checkFolderName(const QString& address) {
    const QString name = CloneRules::folderName(address);
    fuzzsupport::check(!name.contains(u'/'));
    if (CloneRules::folderNameRefusal(name) || name.trimmed().isEmpty())
        return;
    const QString target = QDir::cleanPath(QStringLiteral("/parent/") + name);
    fuzzsupport::check(target.startsWith(QStringLiteral("/parent/")) && !target.mid(8).contains(u'/'));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const QString text = fuzzsupport::textFrom(data, size);
    checkFolderName(text);
    // The same text as the rest of an address with credentials in it.
    static const QString secret = QStringLiteral("Pw0rdQZX");
    if (!text.contains(secret) && !text.contains(QStringLiteral("Us3rQZX"))) {
        for (const QString& scheme : {QStringLiteral("https://"), QStringLiteral("ssh://")}) {
            const QString address = scheme + QStringLiteral("Us3rQZX:") + secret + u'@' + text;
            checkFolderName(address);
            const QString name = CloneRules::folderName(address);
            fuzzsupport::check(!name.contains(secret) && !name.contains(QStringLiteral("Us3rQZX")));
        }
    }
    return 0;
}
