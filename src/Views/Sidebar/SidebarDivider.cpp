/*
 * Builds a plain one-pixel horizontal QFrame rule, drawn in the palette's Mid colour.
 */
#include "SidebarDivider.h"

#include <QFrame>

QWidget* makeSidebarDivider(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    return line;
}
