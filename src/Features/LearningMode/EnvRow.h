#pragma once

#include <QWidget>
#include <functional>

class QLabel;
class QToolButton;
class QVBoxLayout;

// One required environment variable of a lesson: whether it is set, and for a missing
// one the "export" line to copy and where to get a key. Values are never shown.
class EnvRow : public QWidget {
    Q_OBJECT
public:
    using ClipboardWriter = std::function<void(const QString& text)>;

    // `width` is the width the row is laid out in: a long name is elided to what it leaves.
    EnvRow(const QString& key, bool isSet, bool isKo, int width, ClipboardWriter clipboard,
           QWidget* parent = nullptr);

    const QString& key() const { return m_key; }
    bool isSet() const { return m_isSet; }
    void setIsSet(bool isSet);
    bool copied() const { return m_copied; }

    // Puts "export KEY=..." on the clipboard and shows "Copied!" for 1.5 seconds.
    void copyExport();

private:
    void rebuild();
    void setCopied(bool copied);

    QString m_key;
    bool m_isSet;
    bool m_isKo;
    int m_width;
    bool m_copied = false;
    ClipboardWriter m_clipboard;
    QVBoxLayout* m_layout;
    QToolButton* m_copyButton = nullptr;
};
