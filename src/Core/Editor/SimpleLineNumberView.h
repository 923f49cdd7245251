#pragma once

#include "CodeFoldingManager.h"
#include "EditorTextView.h"
#include "GutterGeometry.h"

#include <QColor>
#include <QPointer>
#include <QWidget>
#include <functional>
#include <optional>

// The gutter left of the text: the numbers of the visible lines, a fold arrow where a
// fold region starts, and a tinted band over the lesson's lines.
class SimpleLineNumberView : public QWidget {
    Q_OBJECT
public:
    explicit SimpleLineNumberView(QWidget* parent = nullptr);

    QPointer<EditorTextView> textView;
    QPointer<CodeFoldingManager> codeFoldingManager;
    QColor backgroundColor{QColor::fromRgbF(0.1f, 0.1f, 0.12f)};
    QColor textColor;
    QColor foldIndicatorColor;
    QColor lessonHighlightColor;
    QColor lessonNumberColor;
    // Called with the 1-based line of a clicked fold arrow.
    std::function<void(int line)> onFoldToggle;

    std::optional<GutterGeometry::LineRange> lessonRegion() const { return m_lessonRegion; }
    void setLessonRegion(std::optional<GutterGeometry::LineRange> region);

    // The first visual row of every visible logical line, in gutter coordinates.
    QList<GutterGeometry::Row> visibleRows() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    struct PaintData {
        QPainter& painter;
        QFont numberFont;
    };
    void paintBackground(PaintData& data);
    void paintLessonBand(PaintData& data, const GutterGeometry::Row& row);
    void paintFoldIndicator(PaintData& data, const GutterGeometry::Row& row);
    void paintLineNumber(PaintData& data, const GutterGeometry::Row& row);

    bool startsFoldRegion(int line) const;

    std::optional<GutterGeometry::LineRange> m_lessonRegion;
};
