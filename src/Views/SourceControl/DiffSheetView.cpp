#include "DiffSheetView.h"

#include <QPointer>

#include "DiffLoader.h"
#include "DiffViewer.h"
#include "Features/SourceControl/GitService.h"
#include "Features/SourceControl/SourceControlRules.h"
#include "SegmentButton.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QResizeEvent>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// One line of plain text, shortened where it does not fit.
class ElidedSheetLabel : public QLabel {
public:
    ElidedSheetLabel(const QString& text, Qt::TextElideMode mode, QWidget* parent)
        : QLabel(parent), m_full(text), m_mode(mode) {
        setTextFormat(Qt::PlainText);
        setMinimumWidth(40);
        setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        setToolTip(Labels::plainToolTip(text));
        elide();
    }
    void setFullText(const QString& text) {
        m_full = text;
        setToolTip(Labels::plainToolTip(text));
        elide();
    }
    const QString& fullText() const { return m_full; }

protected:
    void resizeEvent(QResizeEvent* event) override {
        QLabel::resizeEvent(event);
        elide();
    }

private:
    void elide() {
        QString oneLine = m_full;
        oneLine.replace(u'\n', u' ');
        setText(fontMetrics().elidedText(oneLine, m_mode, std::max(0, width())));
    }
    QString m_full;
    Qt::TextElideMode m_mode;
};

QToolButton* sheetSegment(const QString& title, const QString& name, QWidget* parent) {
    return new SegmentButton(title, name, 80, parent);
}

} // namespace

DiffSheetView::DiffSheetView(const QString& path, bool staged, GitService& git, std::function<void()> onClose,
                             QWidget* parent)
    : QDialog(parent), m_path(path), m_git(git), m_onClose(std::move(onClose)), m_staged(staged) {
    setObjectName(QStringLiteral("diffSheet"));
    setWindowTitle(path);
    setWindowModality(Qt::WindowModal);
    setMinimumSize(720, 480);

    auto* header = new QHBoxLayout;
    header->setContentsMargins(12, 12, 12, 12);
    auto* title = new ElidedSheetLabel(path, Qt::ElideMiddle, this);
    title->setObjectName(QStringLiteral("diffSheetPath"));
    title->setFont(Fonts::system(12, QFont::DemiBold));
    header->addWidget(title, 1);
    auto* picker = new QWidget(this);
    picker->setFixedWidth(160);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    m_working = sheetSegment(QStringLiteral("Working"), QStringLiteral("diffSheetWorking"), picker);
    m_stagedButton = sheetSegment(QStringLiteral("Staged"), QStringLiteral("diffSheetStaged"), picker);
    (m_staged ? m_stagedButton : m_working)->setChecked(true);
    auto* group = new QButtonGroup(picker);
    group->addButton(m_working);
    group->addButton(m_stagedButton);
    pickerLayout->addWidget(m_working);
    pickerLayout->addWidget(m_stagedButton);
    header->addWidget(picker);
    auto* close = new QPushButton(QStringLiteral("Close"), this);
    close->setObjectName(QStringLiteral("diffSheetClose"));
    close->setAutoDefault(false);
    header->addWidget(close);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);

    m_viewer = new DiffViewer(this);
    m_viewer->setHunkAction([this](const DiffFile& file, int index) { applyHunk(file, index); },
                            m_staged ? QStringLiteral("Unstage hunk") : QStringLiteral("Stage hunk"));

    // The failures of this sheet's own hunk actions; the panel's error line (behind this
    // window) is for everything else.
    auto* error = new ElidedSheetLabel(QString(), Qt::ElideRight, this);
    m_error = error;
    m_error->setObjectName(QStringLiteral("diffSheetError"));
    m_error->setContentsMargins(12, 4, 12, 4);
    QPalette red = m_error->palette();
    red.setColor(QPalette::WindowText, SystemColors::color(SystemColor::red));
    m_error->setPalette(red);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(header);
    layout->addWidget(divider);
    layout->addWidget(m_viewer, 1);
    layout->addWidget(m_error);

    m_loader = new DiffLoader(m_git, this);
    connect(close, &QPushButton::clicked, this, &QDialog::reject);
    connect(this, &QDialog::finished, this, [this] {
        if (m_onClose)
            m_onClose();
    });
    connect(m_working, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            setStagedView(false);
    });
    connect(m_stagedButton, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            setStagedView(true);
    });
    showError({});
    m_viewer->showLoading();
    // Its panel closes it when another repository opens; until then its buttons are off.
    connect(&m_git, &GitService::repositoryChanged, this, [this] {
        if (m_repository)
            m_viewer->setHunkAction({});
    });
}

void DiffSheetView::showError(const QString& message) {
    static_cast<ElidedSheetLabel*>(m_error)->setFullText(message);
    m_error->setVisible(!message.isEmpty());
}

void DiffSheetView::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!m_loadedOnce) {
        m_loadedOnce = true;
        m_repository.emplace(m_git);
        load(false);
    }
}

void DiffSheetView::setStagedView(bool staged) {
    if (staged == m_staged)
        return;
    m_staged = staged;
    showError({});
    (staged ? m_stagedButton : m_working)->setChecked(true);
    if (!m_repository || m_repository->holds())
        m_viewer->setHunkAction([this](const DiffFile& file, int index) { applyHunk(file, index); },
                                staged ? QStringLiteral("Unstage hunk") : QStringLiteral("Stage hunk"));
    load(false);
}

void DiffSheetView::load(bool keepScroll) {
    // git would be asked by the text, which names a look-alike or nothing.
    if (m_git.namesFileWithoutText(m_path)) {
        m_viewer->showNoDiff(
            QStringLiteral("The changes of \u201C%1\u201D can\u2019t be shown: its name is not UTF-8.")
                .arg(SourceControlRules::fileName(m_path)));
        return;
    }
    if (!keepScroll)
        m_viewer->showLoading();
    // A reload keeps the diff on screen until the new one is whole, so the view stays
    // where it was; a first load shows the first page as soon as it is read.
    DiffLoader::Progress progress;
    if (!keepScroll)
        progress = [this](std::shared_ptr<const DiffDocument> part) { m_viewer->showPart(std::move(part)); };
    m_loader->loadFileDiff(
        m_path, m_staged,
        [this, keepScroll](const QByteArray& diff) { m_viewer->setDiffText(diff, keepScroll); },
        std::move(progress));
}

void DiffSheetView::applyHunk(const DiffFile& file, int hunkIndex) {
    // Unstaging reverses the patch; for a renamed file that patch must not reverse the rename.
    if (!m_repository || !m_repository->holds())
        return;
    const std::optional<QString> patch = m_staged ? file.unstagePatch(hunkIndex) : file.patch(hunkIndex);
    if (!patch)
        return;
    // With no context lines git applies a hunk at its old line number, so a patch cut from
    // a diff that no longer matches the index would land in the wrong place: read the diff
    // again and apply only when it is still the one on screen.
    const QByteArray shown = m_viewer->diffText();
    const bool staged = m_staged;
    showError({});
    m_loader->loadFileDiff(m_path, staged, [this, shown, staged, patch](const QByteArray& now) {
        if (!m_repository->holds())
            return;
        if (now != shown) {
            m_viewer->setDiffText(now, true);
            showError(staleMessage);
            return;
        }
        // On failure the text stays as it is; the service also publishes the message.
        m_git.applyPartialPatch(*patch, staged, [self = QPointer(this)](const GitOpResult& result) {
            if (!self)
                return;
            if (result.isSuccess())
                self->load(true);
            else
                self->showError(result.message());
        });
    });
}
