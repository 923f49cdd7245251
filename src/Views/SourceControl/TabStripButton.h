#pragma once

#include "SourceControlTab.h"

#include <QAbstractButton>
#include <optional>

// One tab of the panel's tab strip: symbol, title and, for a count of 1 or more, a badge;
// the selected tab is tinted with the accent colour.
class TabStripButton : public QAbstractButton {
    Q_OBJECT
public:
    TabStripButton(SourceControlTab tab, QWidget* parent = nullptr);

    SourceControlTab tab() const { return m_tab; }
    void setSelected(bool selected);
    bool isSelected() const { return m_selected; }
    // None hides the badge, and so does 0.
    void setBadgeCount(std::optional<int> count);
    // The badge as shown; empty while there is none.
    QString badgeText() const;
    // Where the badge is painted; empty while there is none.
    QRect badgeRect() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    SourceControlTab m_tab;
    bool m_selected = false;
    std::optional<int> m_badge;
};
