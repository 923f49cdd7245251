/*
 * Builds the page shown while no document is open: a centred column of icon, title, subtitle and
 * two prominent buttons that call AppState::newTab and showOpenPanel, with a recent-files box
 * inserted below the buttons. The box is torn down and rebuilt from AppState::recentFiles on every
 * recentFilesChanged, so its rows follow the current list. Each row is a flat push button whose
 * labels let clicks through to it, and clicking a row opens its URL.
 */
#include "WelcomeView.h"

#include "App/AppState.h"
#include "Services/PathUtilities.h"
#include "Style/Fonts.h"
#include "Style/PaletteFollow.h"
#include "Style/ProminentButton.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"
#include "Views/WidgetLifetime.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Labels of the page let clicks through to the row buttons they sit in.
QLabel* plainLabel(const QString& text, QWidget* parent) {
    QLabel* label = Labels::plain(text, parent);
    // Without this, a label covering part of a row button would take the press and the row would
    // never emit clicked.
    label->setAttribute(Qt::WA_TransparentForMouseEvents);
    return label;
}

// A symbol in `tint` of the appearance it is shown in.
QLabel* symbolLabel(const QString& symbolName, int size, PaletteFollow::Tint tint, QWidget* parent) {
    auto* label = plainLabel(QString(), parent);
    // The callback receives a palette and paints the symbol in tint(palette) at the label's device
    // pixel ratio of that moment.
    PaletteFollow::follow(label, [label, symbolName, size, tint = std::move(tint)](const QPalette& palette) {
        label->setPixmap(Symbols::pixmap(symbolName, size, tint(palette), label->devicePixelRatioF()));
    });
    Symbols::tag(label, symbolName);
    return label;
}

// The recent files' box, painted in the colours of the appearance it is shown in. No style
// sheet: one would fix the palettes of the labels inside to those of the appearance it was
// set in.
class RecentFilesBox : public QFrame {
public:
    using QFrame::QFrame;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        QColor backing = SystemColors::secondary(palette());
        // A tenth of the secondary colour's opacity gives a faint rounded panel over whatever
        // background the page has.
        backing.setAlphaF(0.1f);
        painter.setBrush(backing);
        painter.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

// Trailing slashes are stripped first, so a folder URL reports its own parent: /a/b/ becomes /a/b,
// the last slash is at 2, and the result is /a. A file directly under the root, /x, gives slash 0
// and returns /; a path with no slash returns an empty string.
QString WelcomeView::parentFolderText(const QUrl& url) {
    QString path = url.isLocalFile() ? url.toLocalFile() : url.path();
    // size() > 1 keeps a bare / from being chopped down to nothing.
    while (path.size() > 1 && path.endsWith(QLatin1Char('/')))
        path.chop(1);
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    if (slash < 0)
        return QString();
    return slash == 0 ? QStringLiteral("/") : path.left(slash);
}

WelcomeView::WelcomeView(AppState& state, QWidget* parent) : QWidget(parent), m_state(state) {
    setObjectName(QStringLiteral("welcome"));

    auto* icon = symbolLabel(QStringLiteral("doc.text"), 60, SystemColors::secondary, this);
    icon->setAlignment(Qt::AlignCenter);

    auto* title = plainLabel(QStringLiteral("KelvoStudio"), this);
    QFont titleFont = Fonts::font(TextStyle::largeTitle);
    titleFont.setBold(true);
    title->setFont(titleFont);
    title->setAlignment(Qt::AlignCenter);

    auto* subtitle =
        plainLabel(QStringLiteral("Start editing by creating a new file or opening an existing one"), this);
    subtitle->setAlignment(Qt::AlignCenter);
    Labels::useSecondaryColour(subtitle);

    m_newFile = new QPushButton(QStringLiteral("New File"), this);
    m_newFile->setObjectName(QStringLiteral("welcomeNewFile"));
    Symbols::apply(m_newFile, QStringLiteral("plus"));
    m_newFile->setDefault(true);
    connect(m_newFile, &QPushButton::clicked, this, [this] { m_state.newTab(); });

    m_openFile = new QPushButton(QStringLiteral("Open File"), this);
    m_openFile->setObjectName(QStringLiteral("welcomeOpenFile"));
    Symbols::apply(m_openFile, QStringLiteral("folder"));
    connect(m_openFile, &QPushButton::clicked, this, [this] { m_state.showOpenPanel(); });
    // Both are the page's prominent actions, filled with the accent colour.
    ProminentButton::apply(m_newFile);
    ProminentButton::apply(m_openFile);

    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(20);
    buttons->addStretch(1);
    buttons->addWidget(m_newFile);
    buttons->addWidget(m_openFile);
    buttons->addStretch(1);

    auto* layout = new QVBoxLayout(this);
    layout->setSpacing(20);
    layout->addStretch(1);
    layout->addWidget(icon);
    layout->addWidget(title);
    layout->addWidget(subtitle);
    layout->addLayout(buttons);
    layout->addStretch(1);

    connect(&m_state, &AppState::recentFilesChanged, this, [this] { rebuildRecentFiles(); });
    rebuildRecentFiles();
}

void WelcomeView::rebuildRecentFiles() {
    // The rows are children of the old box, so their pointers are dropped together with it.
    m_recentRows.clear();
    QWidget* old = m_recentBox;
    m_recentBox = nullptr;
    retireWidget(old);

    const QList<QUrl> recent = m_state.recentFiles();
    // An empty list leaves no box at all, which recentBox() then reports as null.
    if (recent.isEmpty())
        return;

    m_recentBox = new RecentFilesBox(this);
    m_recentBox->setObjectName(QStringLiteral("recentFiles"));
    m_recentBox->setMinimumWidth(360);
    m_recentBox->setMaximumWidth(560);
    auto* box = new QVBoxLayout(m_recentBox);
    box->setSpacing(8);
    box->setContentsMargins(16, 16, 16, 16);

    auto* header = plainLabel(QStringLiteral("Recent Files"), m_recentBox);
    header->setFont(Fonts::font(TextStyle::headline));
    box->addWidget(header);

    // mid takes at most the first recentLimit entries; a shorter list is taken whole.
    for (const QUrl& url : recent.mid(0, recentLimit)) {
        auto* row = new QPushButton(m_recentBox);
        row->setFlat(true);
        row->setProperty("url", url);
        row->setCursor(Qt::PointingHandCursor);
        auto* rowLayout = new QHBoxLayout(row);
        rowLayout->setContentsMargins(4, 2, 4, 2);
        rowLayout->addWidget(symbolLabel(QStringLiteral("doc"), 14, SystemColors::primary, row));
        // The name always comes from the URL's path, while the folder text uses the local file
        // path when the URL is a local file.
        auto* name = plainLabel(PathUtilities::lastPathComponent(url.path()), row);
        name->setObjectName(QStringLiteral("name"));
        rowLayout->addWidget(name);
        rowLayout->addStretch(1);
        auto* folder = plainLabel(parentFolderText(url), row);
        folder->setObjectName(QStringLiteral("folder"));
        folder->setFont(Fonts::font(TextStyle::caption));
        Labels::useSecondaryColour(folder);
        rowLayout->addWidget(folder);
        // The button's own size hint knows nothing of the labels laid inside it.
        row->setMinimumSize(rowLayout->sizeHint());
        connect(row, &QPushButton::clicked, this, [this, url] { m_state.openFile(url); });
        box->addWidget(row);
        m_recentRows.append(row);
    }

    // Below the buttons, above the trailing stretch.
    auto* layout = static_cast<QVBoxLayout*>(this->layout());
    // count() - 1 is the index of the trailing stretch, so the box goes just before it: with
    // stretch, icon, title, subtitle, buttons and stretch (six items) it lands at index 5.
    layout->insertWidget(layout->count() - 1, m_recentBox, 0, Qt::AlignHCenter);
}
