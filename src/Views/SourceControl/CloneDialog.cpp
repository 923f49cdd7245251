/*
 * Builds and runs the clone sheet. The constructor lays out the address, the destination, the
 * credentials row, the error and success lines and the buttons, and wires the fields so the folder
 * name follows the URL and the Clone button is re-checked on every edit. pickDestination sets the
 * parent folder through one picker shared by all dialogs, and startClone checks the folder name
 * and the target with CloneRules before handing the clone to GitService with a shared cancellation
 * flag. The completion reaches finished only while the dialog still exists, and Cancel and the
 * destructor both raise the flag.
 */
#include "CloneDialog.h"

#include "CredentialStatusRow.h"
#include "ElidedLabel.h"
#include "Features/SourceControl/CloneRules.h"
#include "Features/SourceControl/GitService.h"
#include "PanelStyle.h"
#include "ScmTabParts.h"
#include "Style/Contrast.h"
#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/ProminentButton.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QDir>
#include <QEvent>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

namespace {

// The window holding the dialog takes the dialog's own size again when a line under the
// credentials comes or goes, rather than keeping the height of the longest message and
// spreading the rows over it.
void fitCloneWindow(QWidget* dialog) {
    // Both layouts are activated first so their size hints already count the line just shown or
    // hidden. adjustSize on the top window then grows or shrinks it to that hint.
    QWidget* top = dialog->window();
    for (QWidget* w : {dialog, top}) {
        if (w->layout())
            w->layout()->activate();
    }
    top->adjustSize();
}

// A function-local static gives one picker shared by every CloneDialog. It stays empty until
// setFolderPicker installs one, and while it is empty pickDestination uses pickWithDialog.
CloneDialog::FolderPicker& folderPicker() {
    static CloneDialog::FolderPicker picker;
    return picker;
}

// Runs a modal dialog that lists only directories. A cancel, or an accept with nothing selected,
// yields nullopt; otherwise the first selected path is returned.
std::optional<QString> pickWithDialog(QWidget* parent) {
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::Directory);
    dialog.setOption(QFileDialog::ShowDirsOnly, true);
    dialog.setLabelText(QFileDialog::Accept, QStringLiteral("Choose"));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return std::nullopt;
    return dialog.selectedFiles().first();
}

QColor errorRed(const QPalette& palette) {
    return SystemColors::color(SystemColor::red, SystemColors::isDarkAppearance(palette));
}

// The same red at alpha 20 of 255, about 8% opacity, so the text drawn on it in the full red
// stands out.
QColor errorWash(const QPalette& palette) {
    QColor wash = errorRed(palette);
    wash.setAlpha(20);
    return wash;
}

// The refusal or failure of a clone: on a faint wash of red with rounded corners, painted
// from the palette the label has when it paints (a style sheet would fix the colours of the
// appearance it was set in).
class WashedLabel : public QLabel {
public:
    using QLabel::QLabel;

protected:
    // The painter lives in its own block so it is destroyed before QLabel::paintEvent opens
    // another painter on the same widget. The wash is painted first, under the text.
    void paintEvent(QPaintEvent* event) override {
        {
            QPainter painter(this);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(Qt::NoPen);
            painter.setBrush(errorWash(palette()));
            painter.drawRoundedRect(QRectF(rect()), 4, 4);
        }
        QLabel::paintEvent(event);
    }
};

// PlainText keeps a caption from ever being parsed as rich text.
QLabel* plainLabel(const QString& text, const QFont& font, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setTextFormat(Qt::PlainText);
    label->setFont(font);
    return label;
}

// Two example addresses of one repository, HTTPS and SSH, as the field's hint.
const QString urlPlaceholder =
    QStringLiteral("https://github.com/owner/repo.git  또는  git@github.com:owner/repo.git");

} // namespace

// Replaces the picker for every dialog, including ones already open. An empty function brings back
// the file dialog.
void CloneDialog::setFolderPicker(FolderPicker picker) {
    folderPicker() = std::move(picker);
}

CloneDialog::CloneDialog(BoolBinding isPresented, GitService& git, QWidget* parent)
    : QWidget(parent), m_isPresented(std::move(isPresented)), m_git(git) {
    setObjectName(QStringLiteral("cloneDialog"));
    // With the width fixed, wrapped error text makes the sheet taller rather than wider.
    setFixedWidth(520);

    auto* header = new QHBoxLayout;
    header->setSpacing(8);
    m_headerSymbol = new QLabel(this);
    m_headerSymbol->setObjectName(QStringLiteral("cloneHeaderSymbol"));
    Symbols::tag(m_headerSymbol, QStringLiteral("square.and.arrow.down.on.square"));
    // Painted once here; changeEvent repaints it when the palette changes.
    paintHeaderSymbol();
    header->addWidget(m_headerSymbol);
    header->addWidget(plainLabel(QStringLiteral("Clone Repository"), Fonts::font(TextStyle::headline), this));
    header->addStretch(1);

    auto* address = new QVBoxLayout;
    address->setSpacing(4);
    address->addWidget(plainLabel(QStringLiteral("Remote URL"), Fonts::system(11, QFont::DemiBold), this));
    m_url = ScmTabParts::field(urlPlaceholder, this);
    address->addWidget(m_url);

    auto* destination = new QVBoxLayout;
    destination->setSpacing(4);
    destination->addWidget(
        plainLabel(QStringLiteral("Destination"), Fonts::system(11, QFont::DemiBold), this));
    auto* parentRow = new QHBoxLayout;
    parentRow->setSpacing(6);
    // A long path is cut in its middle, so the chosen folder's own name stays in view.
    m_parentLabel = new ElidedLabel(Qt::ElideMiddle, this);
    m_parentLabel->setObjectName(QStringLiteral("cloneParent"));
    m_parentLabel->setFont(Fonts::monospaced(11));
    m_parentLabel->setText(QStringLiteral("(pick a folder)"));
    // A minimum width of 1 and an Ignored horizontal policy let the label shrink below its text
    // width, so the elision absorbs a long path instead of the sheet widening.
    m_parentLabel->setMinimumWidth(1);
    m_parentLabel->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    // Grey while no folder is chosen; pickDestination switches it to the primary colour.
    m_parentLabel->setTextColor(SystemColors::secondary(m_parentLabel->palette()));
    m_choose = ScmTabParts::smallButton(QStringLiteral("Choose…"), this);
    parentRow->addWidget(m_parentLabel, 1);
    parentRow->addWidget(m_choose);
    auto* nameRow = new QHBoxLayout;
    nameRow->setSpacing(6);
    nameRow->addWidget(plainLabel(QStringLiteral("Folder name:"), Fonts::system(11), this));
    m_name = ScmTabParts::field(QStringLiteral("repo"), this);
    m_name->setFixedWidth(240);
    nameRow->addWidget(m_name);
    nameRow->addStretch(1);
    destination->addLayout(parentRow);
    destination->addLayout(nameRow);

    m_credentials = new CredentialStatusRow(this);

    m_error = new WashedLabel(this);
    m_error->setTextFormat(Qt::PlainText);
    m_error->setFont(Fonts::system(11));
    m_error->setObjectName(QStringLiteral("cloneError"));
    m_error->setWordWrap(true);
    m_error->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_error->setContentsMargins(6, 6, 6, 6);
    // In the red of the appearance shown, taken as much darker (or lighter) as it needs to
    // read on its wash.
    PaletteFollow::keepRole(m_error, QPalette::WindowText, [](const QPalette& palette) {
        // The contrast target of 5.0 is measured against the wash composited over the window
        // colour, which is what the text actually sits on.
        return Contrast::readable(errorRed(palette),
                                  Contrast::over(errorWash(palette), palette.color(QPalette::Window)), 5.0);
    });
    // Stays hidden until showError receives a message.
    m_error->hide();
    m_success = plainLabel(QStringLiteral("✓ Cloned. Repository opened."), Fonts::system(11), this);
    m_success->setObjectName(QStringLiteral("cloneSuccess"));
    // The green is checked against the window colour alone, because the success line has no wash.
    PaletteFollow::keepRole(m_success, QPalette::WindowText, [](const QPalette& palette) {
        return Contrast::readable(
            SystemColors::color(SystemColor::green, SystemColors::isDarkAppearance(palette)),
            palette.color(QPalette::Window), 5.0);
    });
    m_success->hide();

    m_cancel = ScmTabParts::smallButton(QStringLiteral("Cancel"), this);
    m_clone = ScmTabParts::smallButton(QStringLiteral("Clone"), this);
    m_cancel->setObjectName(QStringLiteral("cloneCancel"));
    m_clone->setObjectName(QStringLiteral("cloneStart"));
    ProminentButton::apply(m_clone);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(m_cancel);
    buttons->addWidget(m_clone);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 16, 16, 16);
    layout->setSpacing(12);
    layout->addLayout(header);
    layout->addLayout(address);
    layout->addLayout(destination);
    layout->addWidget(m_credentials);
    layout->addWidget(m_error);
    layout->addWidget(m_success);
    layout->addLayout(buttons);

    // The folder name follows the address until the user types a name of their own;
    // emptying the field hands it back to the address.
    connect(m_url, &QLineEdit::textChanged, this, [this](const QString& url) {
        // setText on the name field fires its textChanged, which runs updateButtons a second time;
        // both calls are harmless.
        if (!m_nameTypedByUser)
            m_name->setText(CloneRules::folderName(url));
        updateButtons();
    });
    // textEdited fires only for typing, not for the setText above, so an automatic name never
    // marks the field as the user's own.
    connect(m_name, &QLineEdit::textEdited, this,
            [this](const QString& name) { m_nameTypedByUser = !name.isEmpty(); });
    connect(m_name, &QLineEdit::textChanged, this, &CloneDialog::updateButtons);
    connect(m_choose, &QPushButton::clicked, this, &CloneDialog::pickDestination);
    connect(m_clone, &QPushButton::clicked, this, &CloneDialog::startClone);
    connect(m_cancel, &QPushButton::clicked, this, &CloneDialog::cancel);
    // Sets the starting state of the Clone button from the still-empty fields.
    updateButtons();
}

CloneDialog::~CloneDialog() {
    // The sheet went away (Escape, its window closed): a running clone stops with it.
    if (m_cancellation)
        m_cancellation->store(true);
}

void CloneDialog::pickDestination() {
    const FolderPicker& picker = folderPicker();
    // A nullopt from either picker means cancelled, and the earlier destination is kept.
    const std::optional<QString> chosen = picker ? picker(this) : pickWithDialog(this);
    if (!chosen)
        return;
    // m_parent keeps the path exactly as chosen; only the label shows native separators.
    m_parent = *chosen;
    m_parentLabel->setText(QDir::toNativeSeparators(*chosen));
    m_parentLabel->setToolTip(plainToolTip(*chosen));
    m_parentLabel->setTextColor(SystemColors::primary(palette()));
    updateButtons();
}

void CloneDialog::paintHeaderSymbol() {
    // The pixmap is sized at the device pixel ratio so the symbol stays sharp. For example, at
    // ratio 2 the 18×18 logical symbol holds 36×36 pixels.
    const qreal ratio = devicePixelRatioF();
    QPixmap pixmap(QSize(18, 18) * ratio);
    pixmap.setDevicePixelRatio(ratio);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    Symbols::paintTinted(painter, QRect(0, 0, 18, 18), QStringLiteral("square.and.arrow.down.on.square"),
                         SystemColors::accent(palette()));
    painter.end();
    m_headerSymbol->setPixmap(pixmap);
}

void CloneDialog::changeEvent(QEvent* event) {
    QWidget::changeEvent(event);
    // Skips the repaint while the header label does not exist yet.
    if (event->type() == QEvent::PaletteChange && m_headerSymbol)
        paintHeaderSymbol();
}

void CloneDialog::updateButtons() {
    // Clone stays disabled while a clone runs, so a second click cannot start another. CloneRules
    // decides whether the URL, parent and name are enough to start.
    m_clone->setText(m_inProgress ? QStringLiteral("Cloning…") : QStringLiteral("Clone"));
    m_clone->setEnabled(!m_inProgress && CloneRules::canStart(m_url->text(), m_parent, m_name->text()));
}

void CloneDialog::showError(const std::optional<QString>& message) {
    // wasShown is read before the change. The window is refitted when the line appears, changes or
    // disappears, and left alone when it stays hidden.
    const bool wasShown = !m_error->isHidden();
    m_error->setText(message.value_or(QString()));
    m_error->setVisible(message.has_value());
    if (wasShown || message)
        fitCloneWindow(this);
}

void CloneDialog::startClone() {
    // A call made without a destination, or during a clone, does nothing.
    if (!m_parent || m_inProgress)
        return;
    const QString name = m_name->text();
    // Each refusal shows its message and returns before anything is marked as in progress.
    if (const auto refused = CloneRules::folderNameRefusal(name)) {
        showError(*refused);
        return;
    }
    // For example, parent /home/u/src and name repo give the target /home/u/src/repo.
    const QString target = QDir(*m_parent).filePath(name);
    if (const auto refused = CloneRules::targetRefusal(target)) {
        showError(*refused);
        return;
    }
    // The flag and the cleared error are set before updateButtons, so the button already reads
    // "Cloning…" and is disabled when the clone starts.
    m_inProgress = true;
    showError(std::nullopt);
    updateButtons();
    // A fresh flag for each clone, shared with the git side; cancel and the destructor set it to
    // true.
    m_cancellation = std::make_shared<std::atomic_bool>(false);
    // The callback may arrive after the sheet is destroyed. The QPointer is null by then, so
    // finished is never called on a dead dialog.
    QPointer<CloneDialog> self(this);
    m_git.cloneRepo(
        m_url->text(), target,
        [self](const GitOpResult& result) {
            if (self)
                self->finished(result);
        },
        m_cancellation);
}

void CloneDialog::finished(const GitOpResult& result) {
    m_inProgress = false;
    // Dropping the flag means a later cancel or destruction no longer signals a clone that has
    // already ended.
    m_cancellation.reset();
    if (result.isFailure()) {
        showError(result.message());
    } else {
        m_didSucceed = true;
        m_success->show();
        fitCloneWindow(this);
        // The success line stays in view for 800 ms before the binding closes the sheet. The timer
        // is bound to this, so it never fires after the dialog is destroyed.
        QTimer::singleShot(800, this, [this] { m_isPresented.set(false); });
    }
    updateButtons();
}

void CloneDialog::cancel() {
    // A running clone is stopped rather than left holding the sheet; git removes the
    // folder it made.
    if (m_cancellation)
        m_cancellation->store(true);
    // The sheet is closed whether or not a clone was running.
    m_isPresented.set(false);
}
