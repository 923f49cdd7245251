#pragma once

#include "CompletionItem.h"

#include <QWidget>

// One suggestion: its type badge, its text, and its detail at the right end.
class CompletionRow : public QWidget {
    Q_OBJECT
public:
    CompletionRow(const CompletionItem& item, bool isSelected, QWidget* parent = nullptr);

    const CompletionItem& item() const { return m_item; }
    bool isSelected() const { return m_isSelected; }
    void setSelected(bool selected);

    static constexpr int height = 28;

signals:
    void clicked();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    CompletionItem m_item;
    bool m_isSelected;
};
