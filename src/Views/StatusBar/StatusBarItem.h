#pragma once

#include <QWidget>
#include <functional>

class QMenu;

// A piece of the status bar: an optional symbol and a text in the secondary colour (the
// accent colour when highlighted). Text from outside is drawn literally; a text wider
// than the item may be is elided in the middle and shown whole in the tooltip.
class StatusBarItem : public QWidget {
    Q_OBJECT
public:
    StatusBarItem(const QString& icon, const QString& text, bool highlight = false,
                  QWidget* parent = nullptr);

    QString icon() const { return m_icon; }
    void setIcon(const QString& symbolName);
    QString text() const { return m_text; }
    void setText(const QString& text);
    bool highlight() const { return m_highlight; }
    bool isHovered() const { return m_hovered; }
    // 0: never elided.
    void setMaximumTextWidth(int width);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    int textWidth() const;
    void syncToolTip();

    QString m_icon;
    QString m_text;
    bool m_highlight = false;
    bool m_hovered = false;
    int m_maxTextWidth = 0;
    mutable int m_textWidth = -1;
};

// An item that opens a menu. The menu's entries are built afresh each time it opens, so
// they act on what the item showed then (the document it was built for).
class StatusBarMenu : public StatusBarItem {
    Q_OBJECT
public:
    using Builder = std::function<void(QMenu* menu)>;
    StatusBarMenu(const QString& icon, const QString& text, Builder menuContent, QWidget* parent = nullptr);

    // Builds the entries anew and returns the menu (not shown).
    QMenu* buildMenu();
    // Builds the menu and opens it above the item.
    void openMenu();
    QMenu* menu() const { return m_menu; }

protected:
    void mousePressEvent(QMouseEvent* event) override;

private:
    Builder m_menuContent;
    QMenu* m_menu = nullptr;
};

// A short vertical line between items.
class StatusBarDivider : public QWidget {
    Q_OBJECT
public:
    explicit StatusBarDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
