#pragma once

#include <QToolButton>

// One segment of a segmented picker ("Working" / "Staged", "Unified" / "Side-by-side"):
// the chosen segment is filled with the accent colour and its text drawn in the
// accent's text colour, so the choice is plain to see in any appearance.
class SegmentButton : public QToolButton {
    Q_OBJECT
public:
    SegmentButton(const QString& title, const QString& objectName, int width, QWidget* parent = nullptr);

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;
};
