#include "ThemeSettingsView.h"

#include "Core/Editor/ThemeManager.h"
#include "Services/PlainLine.h"
#include "Services/TextUtilities.h"
#include "Style/Fonts.h"
#include "Style/ProminentButton.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "ThemePreview.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QSplitter>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

namespace {

constexpr int themeNameRole = Qt::UserRole + 1;
constexpr int themeBackgroundRole = Qt::UserRole + 2;
constexpr int isCurrentThemeRole = Qt::UserRole + 3;

// A row: the theme's background as a circle, its name, a check mark on the current one.
class ThemeRowDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex&) const override {
        return {150, qMax(24, option.fontMetrics.height() + 8)};
    }

    void paint(QPainter* p, const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        p->save();
        p->setRenderHint(QPainter::Antialiasing);
        if (option.state & QStyle::State_Selected) {
            QColor back = option.palette.highlight().color();
            back.setAlphaF(0.25);
            p->fillRect(option.rect, back);
        }
        const QRect r = option.rect.adjusted(8, 0, -8, 0);
        const QRectF circle(r.left() + 0.5, r.center().y() - 7.5, 15, 15);
        QColor outline = SystemColors::color(SystemColor::gray);
        outline.setAlphaF(0.3);
        p->setPen(QPen(outline, 1));
        p->setBrush(index.data(themeBackgroundRole).value<QColor>());
        p->drawEllipse(circle);
        const bool current = index.data(isCurrentThemeRole).toBool();
        const int checkWidth = current ? 20 : 0;
        const QRect text(r.left() + 16 + 8, r.top(), r.width() - 24 - checkWidth, r.height());
        p->setPen(SystemColors::primary(option.palette));
        p->drawText(text, Qt::AlignLeft | Qt::AlignVCenter,
                    option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                  text.width()));
        if (current)
            Symbols::paintTinted(*p, QRect(r.right() - 14, r.center().y() - 7, 14, 14),
                                 QStringLiteral("checkmark"), SystemColors::accent(option.palette));
        p->restore();
    }
};

// The frame behind the preview: the theme's background with rounded corners.
class PreviewFrame : public QWidget {
public:
    using QWidget::QWidget;
    QColor background;

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(Qt::NoPen);
        p.setBrush(background);
        p.drawRoundedRect(QRectF(rect()), 8, 8);
    }
};

} // namespace

ThemeSettingsView::ThemeSettingsView(ThemeManager& themes, QWidget* parent)
    : QWidget(parent), m_themes(themes) {
    setObjectName(QStringLiteral("themeSettings"));
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setChildrenCollapsible(false);

    m_list = new QListWidget(splitter);
    m_list->setObjectName(QStringLiteral("themeList"));
    m_list->setMinimumWidth(150);
    m_list->setItemDelegate(new ThemeRowDelegate(m_list));
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setUniformItemSizes(true);

    auto* right = new QWidget(splitter);
    auto* title = new QLabel(QStringLiteral("Preview"), right);
    title->setFont(Fonts::font(TextStyle::headline));
    auto* frame = new PreviewFrame(right);
    m_previewFrame = frame;
    m_preview = new ThemePreview(frame);
    auto* frameLayout = new QHBoxLayout(frame);
    frameLayout->addStretch(1);
    frameLayout->addWidget(m_preview);
    frameLayout->addStretch(1);
    m_apply = new QPushButton(QStringLiteral("Apply Theme"), right);
    m_apply->setDefault(true);
    ProminentButton::apply(m_apply);
    m_import = new QPushButton(QStringLiteral("Import Theme..."), right);
    m_import->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_apply);
    buttons->addStretch(1);
    buttons->addWidget(m_import);
    auto* rightLayout = new QVBoxLayout(right);
    rightLayout->setSpacing(16);
    rightLayout->addWidget(title);
    rightLayout->addWidget(frame);
    rightLayout->addLayout(buttons);
    rightLayout->addStretch(1);

    splitter->addWidget(m_list);
    splitter->addWidget(right);
    splitter->setStretchFactor(1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // A click makes the row's theme current at once; moving the selection otherwise
    // (arrow keys) only previews it. The list's own moves of its current row (the first row
    // when it takes the focus, a rebuild) are no choice of the user's: only a changed
    // selection counts, and the list keeps its current row on the current theme, unselected.
    connect(m_list, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = m_list->row(item);
        if (row >= 0 && row < m_themes.availableThemes().size())
            m_themes.setTheme(m_themes.availableThemes().at(row));
    });
    connect(m_list, &QListWidget::itemSelectionChanged, this, [this] {
        const QList<QListWidgetItem*> chosen = m_list->selectedItems();
        const int row = chosen.isEmpty() ? -1 : m_list->row(chosen.first());
        if (row >= 0 && row < m_themes.availableThemes().size())
            m_selected = m_themes.availableThemes().at(row);
        else
            m_selected.reset();
        showPreview();
    });
    connect(m_apply, &QPushButton::clicked, this, [this] { m_themes.setTheme(previewTheme()); });
    // "Import Theme..." does nothing yet: themes come from the themes folder.
    connect(&m_themes, &ThemeManager::availableThemesChanged, this, &ThemeSettingsView::rebuildList);
    connect(&m_themes, &ThemeManager::currentThemeChanged, this, [this] {
        rebuildList();
        showPreview();
    });
    rebuildList();
    showPreview();
}

EditorTheme ThemeSettingsView::previewTheme() const {
    return m_selected ? *m_selected : m_themes.currentTheme();
}

void ThemeSettingsView::rebuildList() {
    const QSignalBlocker quiet(m_list);
    const QList<QListWidgetItem*> chosen = m_list->selectedItems();
    const int selectedRow = chosen.isEmpty() ? -1 : m_list->row(chosen.first());
    m_list->clear();
    for (const EditorTheme& theme : m_themes.availableThemes()) {
        auto* item = new QListWidgetItem(m_list);
        // A theme file names itself: shown as one plain line, so direction controls or line
        // breaks in the name cannot reorder or split its row.
        item->setText(PlainLine::from(theme.name));
        item->setData(themeNameRole, theme.name);
        item->setData(themeBackgroundRole, theme.backgroundColor.toQColor());
        item->setData(isCurrentThemeRole, theme.name == m_themes.currentTheme().name);
        item->setToolTip(TextUtilities::plainToolTip(theme.name));
    }
    if (selectedRow >= 0 && selectedRow < m_list->count()) {
        m_list->setCurrentRow(selectedRow);
        return;
    }
    // With no choice made, the current row sits on the current theme without selecting it, so
    // the list taking the focus selects nothing and keyboard moves start from there.
    for (int row = 0; row < m_themes.availableThemes().size(); ++row) {
        if (m_themes.availableThemes().at(row).name == m_themes.currentTheme().name) {
            m_list->selectionModel()->setCurrentIndex(m_list->model()->index(row, 0),
                                                      QItemSelectionModel::NoUpdate);
            break;
        }
    }
}

void ThemeSettingsView::showPreview() {
    const EditorTheme theme = previewTheme();
    static_cast<PreviewFrame*>(m_previewFrame)->background = theme.backgroundColor.toQColor();
    m_previewFrame->update();
    m_preview->setTheme(theme);
}
