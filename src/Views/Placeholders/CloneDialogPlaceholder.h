#pragma once

#include <QWidget>
#include <functional>

class GitService;

// A two-way binding to a truth value held elsewhere (the flag that presents a sheet).
struct BoolBinding {
    std::function<bool()> get;
    std::function<void(bool)> set;
};

// Stands in for the clone dialog until it is built: the sheet's content, made from the
// flag that presents it and the git service to clone with. It clears the flag on Cancel.
class CloneDialogPlaceholder : public QWidget {
    Q_OBJECT
public:
    CloneDialogPlaceholder(BoolBinding isPresented, GitService& git, QWidget* parent = nullptr);

private:
    BoolBinding m_isPresented;
};
