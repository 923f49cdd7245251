#pragma once

#include <QString>
#include <QWidget>
#include <functional>

class QLabel;

// Stands in for a piece of the workbench that is not built yet: it takes the piece's
// place and size in the window and names what belongs there.
class PlaceholderPanel : public QWidget {
    Q_OBJECT
public:
    PlaceholderPanel(const QString& objectName, const QString& caption, QWidget* parent = nullptr);

    QString caption() const;
    // Escape while the keyboard focus is inside the panel (overlays close this way).
    void setOnEscape(std::function<void()> onEscape) { m_onEscape = std::move(onEscape); }

protected:
    void keyPressEvent(QKeyEvent* event) override;
    // A click on the panel stays on the panel: it must not reach a dimming layer below.
    void mousePressEvent(QMouseEvent* event) override;

private:
    QLabel* m_caption = nullptr;
    std::function<void()> m_onEscape;
};
