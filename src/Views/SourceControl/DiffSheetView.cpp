#include "DiffSheetView.h"

#include "DiffLoader.h"
#include "DiffViewer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

// A plain stand-in: the working-tree diff of the file and "Close".
DiffSheetView::DiffSheetView(const QString& path, GitService& git, std::function<void()> onClose,
                             QWidget* parent)
    : QDialog(parent), m_path(path), m_git(git), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("diffSheet"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 480);
    auto* title = new QLabel(path, this);
    title->setTextFormat(Qt::PlainText);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    auto* viewer = new DiffViewer(this);
    auto* header = new QHBoxLayout;
    header->addWidget(title, 1);
    header->addWidget(close);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(header);
    layout->addWidget(viewer, 1);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    auto* loader = new DiffLoader(m_git, this);
    viewer->showLoading();
    loader->loadFileDiff(path, false, [viewer](const QByteArray& diff) { viewer->setDiffText(diff); });
}
