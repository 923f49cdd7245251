/*
 * Builds the commit sheet: a header with the SHA's first 10 characters, Copy SHA and Close, then a
 * divider and a DiffViewer, and finally starts a single DiffLoader for the commit. Close rejects
 * the dialog, and any way of finishing runs onClose through the finished signal.
 */
#include "CommitDetailView.h"

#include "DiffLoader.h"
#include "DiffViewer.h"
#include "PanelStyle.h"
#include "SourceControlDialogs.h"

#include "Style/Divider.h"
#include "Style/Fonts.h"
#include "Views/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

CommitDetailView::CommitDetailView(const QString& sha, GitService& git, std::function<void()> onClose,
                                   SourceControlDialogs& dialogs, QWidget* parent)
    : QDialog(parent), m_sha(sha), m_onClose(std::move(onClose)) {
    setObjectName(QStringLiteral("commitDetail"));
    setWindowTitle(QStringLiteral("Commit"));
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 480);

    // For example, a 40-character SHA is shown as "Commit " followed by its first 10 characters.
    m_title = Labels::plain(QStringLiteral("Commit ") + sha.left(10), this);
    m_title->setObjectName(QStringLiteral("commitTitle"));
    m_title->setFont(Fonts::system(12, QFont::DemiBold));
    m_copy = new SmallButton(QStringLiteral("Copy SHA"), this);
    m_copy->setObjectName(QStringLiteral("copySha"));
    // autoDefault is off on both buttons so Return triggers neither of them.
    m_copy->setAutoDefault(false);
    m_close = new SmallButton(QStringLiteral("Close"), this);
    m_close->setObjectName(QStringLiteral("closeCommit"));
    m_close->setAutoDefault(false);
    m_viewer = new DiffViewer(this);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    header->addWidget(m_title);
    header->addStretch(1);
    header->addWidget(m_copy);
    header->addWidget(m_close);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(Divider::line(this));
    layout->addWidget(m_viewer, 1);

    // dialogs is captured by reference, so it must outlive this dialog.
    connect(m_copy, &QPushButton::clicked, this, [this, &dialogs] { dialogs.copyToClipboard(m_sha); });
    connect(m_close, &QPushButton::clicked, this, &QDialog::reject);
    // Tied to finished rather than to the button, so Escape and closing the window also call
    // onClose.
    connect(this, &QDialog::finished, this, [this] {
        if (m_onClose)
            m_onClose();
    });

    // Loaded once: the sheet has no reload.
    auto* loader = new DiffLoader(git, this);
    // The viewer shows its loading state until the loader's callbacks deliver the raw diff text
    // and the parsed document parts.
    m_viewer->showLoading();
    loader->loadCommit(
        sha, [this](const QByteArray& text) { m_viewer->setDiffText(text); },
        [this](std::shared_ptr<const DiffDocument> part) { m_viewer->showPart(std::move(part)); });
}
