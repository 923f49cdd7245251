#pragma once

#include "Models/Document.h"

#include <QColor>
#include <QEasingCurve>
#include <QWidget>
#include <functional>

class QMenu;
class QVariantAnimation;

// One tab: the language badge, the title (elided in the middle when long, whole in the
// tooltip), an orange dot while modified and a close button that shows while the tab is
// hovered or selected and keeps its place otherwise. Painted in one piece: a bar with
// hundreds of tabs stays light. Follows its document in place; it is never rebuilt for an
// edit.
class TabItemView : public QWidget {
    Q_OBJECT
public:
    struct Actions {
        std::function<void()> onSelect;
        std::function<void()> onClose;
        std::function<void()> onCloseOthers;
        std::function<void()> onCloseAll;
        std::function<void(const QString& path)> copyPath;
        std::function<void(const QString& path)> reveal;
    };

    TabItemView(DocumentPtr document, Actions actions, QWidget* parent = nullptr);

    DocumentPtr document() const { return m_document; }
    bool isSelected() const { return m_selected; }
    void setSelected(bool selected);
    bool isHovered() const { return m_hovered; }
    // How far the selected and the hovered look have come in, 0 to 1: changes of the selection
    // ease in and out over 0.15 s, of the hover over 0.1 s.
    qreal selectionProgress() const { return m_selectionProgress; }
    qreal hoverProgress() const { return m_hoverProgress; }
    static constexpr int selectionAnimationMs = 150;
    static constexpr int hoverAnimationMs = 100;
    static QEasingCurve easeInOut();
    // The rounded body behind the row; the bar paints the selected tab's shadow under it.
    QRectF bodyRect() const;
    static constexpr qreal cornerRadius = 8;
    static constexpr qreal shadowRadius = 2;

    QString title() const { return m_document->title(); }
    QString badgeSymbol() const;
    // The badge colour: the language's colour, or the secondary text colour.
    QColor languageColor() const;
    bool showsModifiedDot() const { return m_document->isModified(); }
    // While its file is being written, the tab says so after the title.
    bool showsSaving() const { return m_saving; }
    void setSaving(bool saving);
    bool closeButtonVisible() const { return m_hovered || m_selected; }
    QRect closeButtonRect() const;

    // The context menu's entries, built now ("Close" ... "Reveal in File Manager").
    QMenu* buildContextMenu();

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

    // Tabs made so far in this process (checks that typing builds none).
    static int tabsBuilt();

    static constexpr int maxTitleWidth = 240;

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void changeEvent(QEvent* event) override;

private:
    void documentTitleChanged();
    void animate(QVariantAnimation*& animation, qreal& value, bool on, int durationMs);
    int titleWidth() const;
    QString filePath() const;

    DocumentPtr m_document;
    Actions m_actions;
    bool m_selected = false;
    bool m_hovered = false;
    qreal m_selectionProgress = 0;
    qreal m_hoverProgress = 0;
    QVariantAnimation* m_selectionAnimation = nullptr;
    QVariantAnimation* m_hoverAnimation = nullptr;
    bool m_pressedOnClose = false;
    mutable int m_titleWidth = -1;
    bool m_saving = false;
    QMenu* m_menu = nullptr;
};
