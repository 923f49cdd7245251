#pragma once

#include <QAbstractButton>
#include <QString>

// The toolbar's small square buttons. None of them takes the keyboard focus: a click
// leaves the caret in the editor.
class ToolbarButton : public QAbstractButton {
    Q_OBJECT
public:
    ToolbarButton(const QString& symbolName, const QString& help, QWidget* parent = nullptr);

    QString symbolName() const { return m_symbolName; }
    bool isHovered() const { return m_hovered; }
    QSize sizeHint() const override { return {28, 28}; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void changeEvent(QEvent* event) override;
    // The square behind the symbol; none for a clear one.
    virtual QColor backgroundColor() const;
    virtual QColor symbolColor() const;

private:
    QString m_symbolName;
    bool m_hovered = false;
};

// A button that shows a flag: the accent colour while the flag is set.
class ToolbarToggleButton : public ToolbarButton {
    Q_OBJECT
public:
    ToolbarToggleButton(const QString& symbolName, const QString& help, QWidget* parent = nullptr);

    bool isActive() const { return m_active; }
    void setActive(bool active);

protected:
    QColor backgroundColor() const override;
    QColor symbolColor() const override;

private:
    bool m_active = false;
};

// A short vertical line between groups of buttons.
class ToolbarDivider : public QWidget {
    Q_OBJECT
public:
    explicit ToolbarDivider(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
};
