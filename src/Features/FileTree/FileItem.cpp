/*
 * Gives file-tree entries their real path bytes, URL, icon and tint, and orders a listing for
 * display. bytes and url prefer nativePath, so actions reach the entry's real file. Icon and tint
 * both key on the lower-cased extension of the name. sortFileItems builds each item's folded name
 * once, plus a collation key outside the C locale. It stable-sorts these records, then moves the
 * items into the new order by their saved index.
 */
#include "FileItem.h"

#include "Services/PathUtilities.h"

#include <QCollator>
#include <QFile>
#include <QLocale>
#include <algorithm>
#include <vector>

QByteArray FileItem::bytes() const {
    // With nativePath empty, the text path is turned into bytes with QFile::encodeName.
    return nativePath.isEmpty() ? QFile::encodeName(path) : nativePath;
}

QUrl FileItem::url() const {
    return PathUtilities::fileURL(bytes());
}

QString fileItemIcon(const FileItem& item) {
    if (item.isDirectory)
        return QStringLiteral("folder.fill");
    // Lower-cased, so "Notes.MD" gets the same symbol as "notes.md".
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
    // There is no folder test here, so a folder named "lib.json" is tinted green.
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
    // Keys made once per name instead of a collation per comparison: a folder of 100,000
    // entries would otherwise spend most of its listing time comparing. Folding first makes
    // case no tie-breaker either, so names equal but for case keep the listing's order.
    const QLocale locale;
    // In the C locale no collator keys are made, and folded names then compare by UTF-16 units.
    const bool plain = locale.language() == QLocale::C;
    QCollator collator(locale);
    collator.setCaseSensitivity(Qt::CaseInsensitive);
    collator.setNumericMode(false);
    struct Keyed {
        bool isDirectory;
        QString folded;
        std::optional<QCollatorSortKey> key; // none in the C locale: folded names compare as they are
        qsizetype index;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(size_t(items.size()));
    for (qsizetype i = 0; i < items.size(); ++i) {
        QString folded = items[i].name.toCaseFolded();
        std::optional<QCollatorSortKey> key;
        if (!plain)
            key.emplace(collator.sortKey(folded));
        keyed.push_back({items[i].isDirectory, std::move(folded), std::move(key), i});
    }
    std::stable_sort(keyed.begin(), keyed.end(), [](const Keyed& a, const Keyed& b) {
        // Folders come before files, whatever their names.
        if (a.isDirectory != b.isDirectory)
            return a.isDirectory;
        // Either every record has a key or none does, since plain is the same for all of them.
        if (a.key)
            return a.key->compare(*b.key) < 0;
        return QStringView(a.folded).compare(QStringView(b.folded)) < 0;
    });
    QList<FileItem> sorted;
    sorted.reserve(items.size());
    for (const Keyed& k : keyed)
        sorted.append(std::move(items[k.index]));
    return sorted;
}
