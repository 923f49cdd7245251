#include "Document.h"

#include "Services/PathUtilities.h"
#include "TextStatistics.h"

Document::Document(const QString& content, const QUrl& fileURL, std::optional<Language> explicitLanguage,
                   std::optional<LessonInfo> lessonInfo)
    : m_id(QUuid::createUuid()), m_content(content), m_fileURL(fileURL), m_explicitLanguage(explicitLanguage),
      m_lessonInfo(std::move(lessonInfo)) {}

void Document::setContent(const QString& content) {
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
    const bool equivalent = content.size() + m_content.size() < 64 * 1024 * 1024 &&
                            content.normalized(QString::NormalizationForm_D) ==
                                m_content.normalized(QString::NormalizationForm_D);
    m_content = content;
    emit contentChanged();
    if (!equivalent)
        setIsModified(true);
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
