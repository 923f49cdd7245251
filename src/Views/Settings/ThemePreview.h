#pragma once

#include "Core/Editor/EditorTheme.h"

#include <QColor>
#include <QList>
#include <QWidget>

// Six lines of sample code in a theme's colours. It draws no background of its own.
class ThemePreview : public QWidget {
    Q_OBJECT
public:
    struct Run {
        QString text;
        QColor colour;
    };
    // The six lines, each as its coloured runs.
    static QList<QList<Run>> lines(const EditorTheme& theme);

    explicit ThemePreview(QWidget* parent = nullptr);
    void setTheme(const EditorTheme& theme);
    const EditorTheme& theme() const { return m_theme; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    EditorTheme m_theme;
};
