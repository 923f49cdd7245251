#include "Document.h"

#include "Services/PathUtilities.h"
#include "TextStatistics.h"

#include <algorithm>

Document::Document(const QString& content, const QUrl& fileURL, std::optional<Language> explicitLanguage,
                   std::optional<LessonInfo> lessonInfo)
    : m_id(QUuid::createUuid()), m_content(content), m_fileURL(fileURL), m_explicitLanguage(explicitLanguage),
      m_lessonInfo(std::move(lessonInfo)) {}

const QString& Document::content() const {
    if (m_contentStale) {
        m_contentStale = false;
        if (m_liveOwner && m_readLive)
            m_content = m_readLive();
    }
    return m_content;
}

TextSnapshot Document::contentSnapshot() const {
    if (m_contentStale && m_liveOwner && m_snapshotLive)
        return m_snapshotLive();
    return TextSnapshot(content());
}

void Document::setContent(const QString& text) {
    content(); // the text the editor had last is what this change is measured against
    m_liveOwner = nullptr;
    m_readLive = nullptr;
    m_snapshotLive = nullptr;
    takeContent(text);
}

void Document::takeContent(const QString& content) {
    if (m_isModified) {
        // Already modified: no comparison needed, this runs on every keystroke.
        if (content.constData() == m_content.constData() && content.size() == m_content.size())
            return;
        m_content = content;
        emit contentChanged();
        return;
    }
    if (content == m_content)
        return;
    const bool equivalent = canonicallyEquivalent(content, m_content);
    m_content = content;
    emit contentChanged();
    if (!equivalent)
        setIsModified(true);
}

void Document::setLiveContent(const QObject* owner, std::function<QString()> read, bool surelyChanged,
                              std::function<TextSnapshot()> snapshot) {
    m_liveOwner = owner;
    m_readLive = std::move(read);
    m_snapshotLive = std::move(snapshot);
    if (!m_isModified && !surelyChanged) {
        // Rare (a first edit since opening or saving that replaced characters): the text is
        // read to see whether it really changed.
        m_contentStale = false;
        takeContent(m_readLive ? m_readLive() : QString());
        return;
    }
    m_contentStale = true;
    // The text held here is the editor's of an earlier edit: held on, it would keep one more
    // copy of a long text alive. (An editor that goes away first hands over its text.)
    if (m_liveOwner && m_readLive)
        m_content = QString();
    emit contentChanged();
    setIsModified(true);
}

bool Document::isLiveContentOf(const QObject* owner) const {
    return owner && m_liveOwner == owner && m_readLive;
}

namespace {

// A character before which canonical decomposition and reordering never reach back: ASCII
// characters are starters that combine with nothing before them.
bool isBoundary(QChar c) {
    return c.unicode() < 0x80;
}

} // namespace

bool Document::canonicallyEquivalent(const QString& a, const QString& b) {
    if (a == b)
        return true;
    // Only the part between the common start and the common end can differ; it is widened
    // to ASCII characters on both sides, where normalising pieces separately is exact.
    const qsizetype shorter = std::min(a.size(), b.size());
    qsizetype front = 0;
    while (front < shorter && a[front] == b[front])
        ++front;
    // The first difference is between two ASCII characters, each followed by ASCII or the end:
    // both stand alone there (nothing before them reaches them, nothing after them combines
    // with them), so no normalising makes the texts alike. A whole-text command's result
    // (UPPERCASE) is told from its text so, without a copy of either.
    auto standsAlone = [](const QString& s, qsizetype i) {
        return i < s.size() && isBoundary(s[i]) && (i + 1 == s.size() || isBoundary(s[i + 1]));
    };
    if (standsAlone(a, front) && standsAlone(b, front))
        return false;
    qsizetype back = 0;
    while (back < shorter - front && a[a.size() - 1 - back] == b[b.size() - 1 - back])
        ++back;
    // The end of a text is a boundary too.
    auto boundaryAt = [](const QString& s, qsizetype i) { return i >= s.size() || isBoundary(s[i]); };
    while (front > 0 && !(boundaryAt(a, front) && boundaryAt(b, front)))
        --front;
    while (back > 0 && !isBoundary(a[a.size() - back]))
        --back;
    const QString middleA = a.mid(front, a.size() - back - front);
    const QString middleB = b.mid(front, b.size() - back - front);
    if (middleA.size() + middleB.size() >= 64 * 1024 * 1024)
        return false; // too long to normalise in one go: taken as a change
    return middleA.normalized(QString::NormalizationForm_D) ==
           middleB.normalized(QString::NormalizationForm_D);
}

void Document::setFileURL(const QUrl& url) {
    if (url == m_fileURL)
        return;
    m_fileURL = url;
    emit fileURLChanged();
    emit titleChanged();
    emit languageChanged();
}

void Document::setIsModified(bool modified) {
    if (modified == m_isModified)
        return;
    m_isModified = modified;
    emit isModifiedChanged();
    emit titleChanged();
}

void Document::setCursorPosition(const CursorPosition& position) {
    if (position == m_cursorPosition)
        return;
    m_cursorPosition = position;
    emit cursorPositionChanged();
}

void Document::setSelection(const std::optional<TextSelection>& selection) {
    if (selection == m_selection)
        return;
    m_selection = selection;
    emit selectionChanged();
}

void Document::setExplicitLanguage(std::optional<Language> language) {
    if (language == m_explicitLanguage)
        return;
    m_explicitLanguage = language;
    emit explicitLanguageChanged();
    emit languageChanged();
}

void Document::setLessonInfo(const std::optional<LessonInfo>& info) {
    if (info == m_lessonInfo)
        return;
    m_lessonInfo = info;
    emit lessonInfoChanged();
}

void Document::setEncoding(TextEncoding encoding) {
    if (encoding == m_encoding)
        return;
    m_encoding = encoding;
    emit encodingChanged();
}

void Document::setLineEnding(LineEnding ending) {
    if (ending == m_lineEnding)
        return;
    m_lineEnding = ending;
    emit lineEndingChanged();
}

void Document::setIndentStyle(IndentStyle style) {
    if (style == m_indentStyle && style.count == m_indentStyle.count)
        return;
    m_indentStyle = style;
    emit indentStyleChanged();
}

void Document::setDiskState(const DiskStamp& stamp, const QByteArray& digest) {
    m_diskStamp = stamp;
    m_diskDigest = digest;
}

void Document::setChangedOnDisk(bool changed) {
    if (changed == m_changedOnDisk)
        return;
    m_changedOnDisk = changed;
    emit diskStatusChanged();
}

void Document::setDeletedOnDisk(bool deleted) {
    if (deleted == m_deletedOnDisk)
        return;
    m_deletedOnDisk = deleted;
    emit diskStatusChanged();
}

void Document::setDiskChangedBy(const QString& cause) {
    if (cause == m_diskChangedBy)
        return;
    m_diskChangedBy = cause;
    emit diskStatusChanged();
}

void Document::setLinkedOnDisk(const QString& target) {
    if (target == m_linkedOnDisk)
        return;
    m_linkedOnDisk = target;
    emit diskStatusChanged();
}

void Document::reload(const QString& text) {
    setContent(text);
    setIsModified(false);
}

QString Document::displayName() const {
    return m_fileURL.isEmpty() ? QStringLiteral("Untitled")
                               : PathUtilities::lastPathComponent(m_fileURL.toLocalFile());
}

QString Document::title() const {
    QString name = displayName();
    if (m_isModified)
        name += QStringLiteral(" *");
    return name;
}

Language Document::language() const {
    if (m_explicitLanguage)
        return *m_explicitLanguage;
    if (!m_fileURL.isEmpty())
        return Languages::fromExtension(PathUtilities::pathExtension(m_fileURL.toLocalFile()).toLower());
    return Language::plainText;
}

qsizetype Document::wordCount() const {
    return TextStatistics::wordCount(m_content);
}
