#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>
#include <QWidget>

// One read-only row: a command's name and its shortcut.
class KeybindingRow : public QWidget {
    Q_OBJECT
public:
    KeybindingRow(const QString& action, const QString& shortcut, QWidget* parent = nullptr);
    QString action() const { return m_action; }
    QString shortcut() const { return m_shortcut; }

private:
    QString m_action;
    QString m_shortcut;
};

// The reference table of keyboard shortcuts, grouped by menu. It only shows them.
class KeybindingsView : public QWidget {
    Q_OBJECT
public:
    struct Binding {
        QString section;
        QString action;
        QKeySequence keys;
        QString menuTitle; // the menu command with the same key, if there is one
    };
    // The table in display order; the keys are the ones the menus use.
    static const QList<Binding>& bindings();

    explicit KeybindingsView(QWidget* parent = nullptr);
    QList<KeybindingRow*> rows() const;
};
