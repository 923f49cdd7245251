#include "FileItem.h"

#include "Services/PathUtilities.h"

#include <QCollator>
#include <algorithm>
#include <vector>

QString fileItemIcon(const FileItem& item) {
    if (item.isDirectory)
        return QStringLiteral("folder.fill");
    const QString ext = PathUtilities::pathExtension(item.name).toLower();
    if (ext == u"swift")
        return QStringLiteral("swift");
    if (ext == u"py")
        return QStringLiteral("chevron.left.forwardslash.chevron.right");
    if (ext == u"js" || ext == u"ts")
        return QStringLiteral("curlybraces");
    if (ext == u"json")
        return QStringLiteral("doc.text");
    if (ext == u"md")
        return QStringLiteral("doc.richtext");
    if (ext == u"html" || ext == u"css")
        return QStringLiteral("globe");
    return QStringLiteral("doc");
}

std::optional<SystemColor> fileItemIconColor(const FileItem& item) {
    const QString ext = PathUtilities::pathExtension(item.name).toLower();
    if (ext == u"swift")
        return SystemColor::orange;
    if (ext == u"py" || ext == u"ts")
        return SystemColor::blue;
    if (ext == u"js")
        return SystemColor::yellow;
    if (ext == u"json")
        return SystemColor::green;
    if (ext == u"md")
        return SystemColor::purple;
    return std::nullopt;
}

QList<FileItem> sortFileItems(QList<FileItem> items) {
    // Sort keys instead of a comparison per pair: a folder of 100,000 entries would
    // otherwise spend most of its listing time inside the collator.
    QCollator collator;
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    struct Keyed {
        QCollatorSortKey key;
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(items.size());
    for (qsizetype i = 0; i < items.size(); ++i)
        keyed.push_back(
            {collator.sortKey(items[i].name.toCaseFolded()), i}); // case never orders, even as a tie-break
    std::stable_sort(keyed.begin(), keyed.end(), [&items](const Keyed& a, const Keyed& b) {
        const bool aDir = items[a.index].isDirectory;
        const bool bDir = items[b.index].isDirectory;
        if (aDir != bDir)
            return aDir;
        return a.key.compare(b.key) < 0;
    });
    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed)
        sorted.append(std::move(items[k.index]));
    return sorted;
}
