#pragma once

#include <QMargins>
#include <QObject>
#include <functional>

class EditorTextView;
class FindBar;
class QKeyEvent;

// Puts a find bar over the top of a text view, made on first use, and keeps the text below
// it while it shows. The view hands its keys here first: Ctrl+F opens the bar, Ctrl+G and
// Ctrl+Shift+G step through its matches (shown or not, once it exists), Escape closes it.
class FindBarHost : public QObject {
public:
    // `setMargins` gives the view's text its margins (the view's insets, the bar's height
    // added above).
    FindBarHost(EditorTextView* view, std::function<void(const QMargins&)> setMargins);

    FindBar* bar();
    bool isShown() const;
    // Space between the view's edges and its text, below the bar while it shows.
    void setInsets(const QMargins& insets);
    // True when the key was the bar's.
    bool handleChord(const QKeyEvent* event);
    bool handleEscape(const QKeyEvent* event);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void layOut();

    EditorTextView* m_view;
    std::function<void(const QMargins&)> m_setMargins;
    FindBar* m_bar = nullptr;
    QMargins m_insets;
};
