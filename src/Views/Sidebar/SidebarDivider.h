#pragma once

class QWidget;

// A one-pixel horizontal rule between the parts of a sidebar panel.
QWidget* makeSidebarDivider(QWidget* parent);
