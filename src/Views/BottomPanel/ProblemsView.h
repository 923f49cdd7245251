#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

// The Problems tab: nothing in the application produces problems yet, so it only says so.
class ProblemsView : public QWidget {
    Q_OBJECT
public:
    explicit ProblemsView(QWidget* parent = nullptr);

    void setBackground(const QColor& background);
    QLabel* messageLabel() const { return m_message; }

private:
    QLabel* m_message = nullptr;
};
