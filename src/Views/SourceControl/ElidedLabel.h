#pragma once

#include "Services/TextUtilities.h"

#include <QString>
#include <QWidget>

using TextUtilities::plainToolTip;

// One line of plain text, shortened with "…" where it does not fit.
class ElidedLabel : public QWidget {
    Q_OBJECT
public:
    explicit ElidedLabel(Qt::TextElideMode mode, QWidget* parent = nullptr);

    void setText(const QString& text);
    QString text() const { return m_text; }
    // What is painted at the current width.
    QString shownText() const;
    void setTextColor(const QColor& color);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_text;
    Qt::TextElideMode m_mode;
};
