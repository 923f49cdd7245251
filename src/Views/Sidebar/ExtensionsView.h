#pragma once

#include <QWidget>

// The Extensions tab: a placeholder with no actions.
class ExtensionsView : public QWidget {
    Q_OBJECT
public:
    explicit ExtensionsView(QWidget* parent = nullptr);
};
