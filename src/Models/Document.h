#pragma once

#include "Language.h"
#include "LessonInfo.h"
#include "Services/DiskStamp.h"
#include "TextFormat.h"
#include "TextSnapshot.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>
#include <QUuid>
#include <functional>
#include <memory>
#include <optional>

// One open text buffer (one tab). Documents are shared between the application
// state and the views as DocumentPtr; views tell documents apart by id().
class Document : public QObject {
    Q_OBJECT
public:
    explicit Document(const QString& content = {}, const QUrl& fileURL = {},
                      std::optional<Language> explicitLanguage = std::nullopt,
                      std::optional<LessonInfo> lessonInfo = std::nullopt);

    QUuid id() const { return m_id; }

    // The text. While an editor holds the live text (setLiveContent), it is read from there
    // the first time it is asked for after an edit.
    const QString& content() const;
    // Marks the document modified when the text really changes (canonically equivalent
    // texts are equal). Never clears the mark: only a save does. Ends any live text.
    void setContent(const QString& content);

    // An edit was made in the live text that `owner` keeps; `read` gives that whole text.
    // Publishes the change without copying the text, so a keystroke costs the same in a
    // long document as in a short one. `surelyChanged`: the edit only added or only removed
    // characters, which always changes a text (even up to canonical equivalence); any other
    // first edit of an unmodified document reads the text once to tell a change from none.
    // `snapshot`, when given, takes that text without copying it (see contentSnapshot()).
    void setLiveContent(const QObject* owner, std::function<QString()> read, bool surelyChanged,
                        std::function<TextSnapshot()> snapshot = {});
    // The text as it is now, to be read on another thread: a live text is taken without a
    // copy of it or a walk over it here.
    TextSnapshot contentSnapshot() const;
    // Whether the text is the live text of `owner` (then content() is always that text).
    bool isLiveContentOf(const QObject* owner) const;

    // Whether two texts are the same up to canonical equivalence (é and e + U+0301).
    static bool canonicallyEquivalent(const QString& a, const QString& b);

    QUrl fileURL() const { return m_fileURL; } // empty while untitled
    void setFileURL(const QUrl& url);

    bool isModified() const { return m_isModified; }
    void setIsModified(bool modified);

    CursorPosition cursorPosition() const { return m_cursorPosition; }
    void setCursorPosition(const CursorPosition& position);

    std::optional<TextSelection> selection() const { return m_selection; }
    void setSelection(const std::optional<TextSelection>& selection);

    std::optional<Language> explicitLanguage() const { return m_explicitLanguage; }
    void setExplicitLanguage(std::optional<Language> language);

    const std::optional<LessonInfo>& lessonInfo() const { return m_lessonInfo; }
    void setLessonInfo(const std::optional<LessonInfo>& info);

    TextEncoding encoding() const { return m_encoding; }
    void setEncoding(TextEncoding encoding);

    LineEnding lineEnding() const { return m_lineEnding; }
    void setLineEnding(LineEnding ending);

    IndentStyle indentStyle() const { return m_indentStyle; }
    void setIndentStyle(IndentStyle style);

    // What the file was when the text was last read from it or written to it (none while
    // untitled), and a digest of those bytes: a later difference is someone else's change.
    const DiskStamp& diskStamp() const { return m_diskStamp; }
    const QByteArray& diskDigest() const { return m_diskDigest; }
    void setDiskState(const DiskStamp& stamp, const QByteArray& digest);
    // The file changed on disk after its text was read, and the text here was kept (it had
    // edits, or the new file could not be read): saving asks before overwriting.
    bool changedOnDisk() const { return m_changedOnDisk; }
    void setChangedOnDisk(bool changed);
    // The file is gone from disk; the text stays, and saving writes the file again.
    bool deletedOnDisk() const { return m_deletedOnDisk; }
    void setDeletedOnDisk(bool deleted);
    // What changed or removed the file, when the editor knows ("Source Control’s discard");
    // empty when it was another program.
    const QString& diskChangedBy() const { return m_diskChangedBy; }
    void setDiskChangedBy(const QString& cause);
    // The path has become a symbolic link since the text was read (or a link that points
    // elsewhere now): where it points. Empty otherwise. Saving asks before writing there.
    const QString& linkedOnDisk() const { return m_linkedOnDisk; }
    void setLinkedOnDisk(const QString& target);
    // Takes the text the file has now: not an edit, so the document is not modified after.
    void reload(const QString& text);

    // File name or "Untitled", without the modified marker.
    QString displayName() const;
    // displayName(), then " *" while modified.
    QString title() const;
    // The explicit language, else the file extension's, else plain text.
    Language language() const;
    // Words of the content: runs between whitespace. Scans the whole text.
    qsizetype wordCount() const;

signals:
    void contentChanged();
    void fileURLChanged();
    void isModifiedChanged();
    void cursorPositionChanged();
    void selectionChanged();
    void explicitLanguageChanged();
    void lessonInfoChanged();
    void encodingChanged();
    void lineEndingChanged();
    void indentStyleChanged();
    void diskStatusChanged(); // changedOnDisk, deletedOnDisk, diskChangedBy or linkedOnDisk
    // Derived: emitted whenever title() or language() may have changed.
    void titleChanged();
    void languageChanged();

private:
    void takeContent(const QString& content);

    QUuid m_id;
    mutable QString m_content;
    QPointer<const QObject> m_liveOwner;
    std::function<QString()> m_readLive;
    std::function<TextSnapshot()> m_snapshotLive;
    mutable bool m_contentStale = false; // m_content is older than the live text
    QUrl m_fileURL;
    bool m_isModified = false;
    CursorPosition m_cursorPosition;
    std::optional<TextSelection> m_selection;
    std::optional<Language> m_explicitLanguage;
    std::optional<LessonInfo> m_lessonInfo;
    TextEncoding m_encoding = TextEncoding::utf8;
    LineEnding m_lineEnding = LineEnding::lf;
    IndentStyle m_indentStyle = IndentStyle::spaces(4);
    DiskStamp m_diskStamp;
    QByteArray m_diskDigest;
    bool m_changedOnDisk = false;
    bool m_deletedOnDisk = false;
    QString m_diskChangedBy;
    QString m_linkedOnDisk;
};

using DocumentPtr = std::shared_ptr<Document>;
