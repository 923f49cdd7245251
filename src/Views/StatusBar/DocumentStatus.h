#pragma once

#include "Models/Document.h"

#include <QList>
#include <QWidget>

class QMenu;
class StatusBarDivider;
class StatusBarItem;
class StatusBarMenu;

// The current document's language, encoding and line ending, each a menu that sets that
// field of the document (none of them rewrites the text).
class DocumentLeftStatus : public QWidget {
    Q_OBJECT
public:
    explicit DocumentLeftStatus(QWidget* parent = nullptr);

    DocumentPtr document() const { return m_doc; }
    void setDocument(const DocumentPtr& document);

    StatusBarMenu* languageMenu() const { return m_language; }
    StatusBarMenu* encodingMenu() const { return m_encoding; }
    StatusBarMenu* lineEndingMenu() const { return m_lineEnding; }

    static QString lineEndingLabel(LineEnding ending);

private:
    void sync();

    DocumentPtr m_doc;
    QList<QMetaObject::Connection> m_connections;
    StatusBarMenu* m_language;
    StatusBarMenu* m_encoding;
    StatusBarMenu* m_lineEnding;
};

// The caret position, the selection length, the line count with its statistics menu and
// the indentation menu. The line count follows edits without rescanning the text; the
// characters and words are counted only when the statistics menu opens.
class DocumentRightStatus : public QWidget {
    Q_OBJECT
public:
    explicit DocumentRightStatus(QWidget* parent = nullptr);

    DocumentPtr document() const { return m_doc; }
    void setDocument(const DocumentPtr& document);

    StatusBarItem* positionItem() const { return m_position; }
    StatusBarItem* selectionItem() const { return m_selection; }
    StatusBarMenu* statisticsMenu() const { return m_statistics; }
    StatusBarMenu* indentationMenu() const { return m_indentation; }

    // Brings the line count up to date now instead of after the current event.
    void flushLineCount();

    static QString positionText(const CursorPosition& position);
    static QString indentationText(const IndentStyle& style);

private:
    void syncPosition();
    void syncSelection();
    void syncIndentation();
    void scheduleLineCount();

    DocumentPtr m_doc;
    QList<QMetaObject::Connection> m_connections;
    StatusBarItem* m_position;
    StatusBarDivider* m_positionDivider;
    StatusBarItem* m_selection;
    StatusBarDivider* m_selectionDivider;
    StatusBarMenu* m_statistics;
    StatusBarMenu* m_indentation;
    bool m_lineCountQueued = false;
};
