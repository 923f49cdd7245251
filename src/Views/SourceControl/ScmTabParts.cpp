/*
 * Builds the widgets and layouts the source-control tabs share, and paints their section headers.
 * FormAction links a form's button to its fields: each field's textChanged re-runs sync, and run()
 * turns the button off until git's completion comes back. Line heights and the header height are
 * measured once and kept in statics.
 */
#include "ScmTabParts.h"

#include "HoverRowList.h"
#include "Style/Divider.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"

#include <QFontMetrics>
#include <QFrame>
#include <QHBoxLayout>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ScmTabParts {

// A negative `spacing`, the default, keeps the layout's own spacing.
QBoxLayout* formRow(int spacing) {
    auto* row = new QHBoxLayout;
    row->setContentsMargins(12, 8, 12, 8);
    if (spacing >= 0)
        row->setSpacing(spacing);
    return row;
}

QBoxLayout* stackedForm(const QList<QWidget*>& fields, const QList<QWidget*>& controls) {
    auto* form = new QVBoxLayout;
    form->setContentsMargins(12, 8, 12, 8);
    form->setSpacing(6);
    for (QWidget* field : fields)
        form->addWidget(field);
    auto* row = new QHBoxLayout;
    row->setSpacing(6);
    row->addStretch(1);
    for (QWidget* control : controls)
        row->addWidget(control);
    form->addLayout(row);
    return form;
}

QLineEdit* field(const QString& placeholder, QWidget* parent) {
    auto* edit = new QLineEdit(parent);
    edit->setPlaceholderText(placeholder);
    edit->setClearButtonEnabled(false);
    return edit;
}

QPushButton* smallButton(const QString& text, QWidget* parent) {
    QString label = text;
    // Doubles each ampersand so that it shows as written rather than marking a mnemonic: "Fetch &
    // Pull" shows as typed.
    label.replace(QLatin1Char('&'), QStringLiteral("&&"));
    auto* button = new QPushButton(label, parent);
    // Neither default nor auto-default, so Return in a nearby field never presses it.
    button->setAutoDefault(false);
    button->setDefault(false);
    button->setFont(Fonts::system(11));
    return button;
}

QLabel* emptyListLabel(const QString& text, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so a name from outside is never read as markup.
    label->setTextFormat(Qt::PlainText);
    label->setFont(Fonts::font(TextStyle::caption));
    label->setContentsMargins(12, 12, 12, 12);
    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Labels::useSecondaryColour(label);
    return label;
}

QVBoxLayout* formOverList(QWidget* tab, QBoxLayout* form, HoverRowList* list, QLabel* empty) {
    // Made with `tab` as its parent, so it becomes the tab's layout.
    auto* layout = new QVBoxLayout(tab);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(form);
    layout->addWidget(Divider::line(tab));
    if (empty)
        layout->addWidget(empty);
    layout->addWidget(list, 1);
    return layout;
}

void enableWhenFilled(QPushButton* button, QLineEdit* field) {
    // Trimmed first: a field holding "  " counts as empty and keeps the button off.
    auto update = [button, field] { button->setEnabled(!field->text().trimmed().isEmpty()); };
    QObject::connect(field, &QLineEdit::textChanged, button, update);
    // Run once here so that the button starts in the right state before any typing.
    update();
}

// Parented to the button, so the action is destroyed with it.
FormAction::FormAction(QPushButton* button, QList<QLineEdit*> fields, std::function<bool()> ready)
    : QObject(button), m_button(button), m_fields(std::move(fields)), m_ready(std::move(ready)) {
    for (QLineEdit* field : m_fields)
        QObject::connect(field, &QLineEdit::textChanged, this, &FormAction::sync);
    sync();
}

void FormAction::sync() {
    // A null `ready` counts as always ready, so then only running turns the button off.
    m_button->setEnabled(!m_running && (!m_ready || m_ready()));
}

void FormAction::run(const std::function<void(GitCompletion)>& start) {
    if (m_running)
        return;
    // A snapshot of each field and its text at start. QPointer lets the completion skip fields
    // deleted meanwhile.
    QList<std::pair<QPointer<QLineEdit>, QString>> used;
    for (QLineEdit* field : m_fields)
        used.append({field, field->text()});
    m_running = true;
    sync();
    // `self` guards against a completion that arrives after the action has been destroyed.
    start([self = QPointer(this), used](const GitOpResult& result) {
        if (!self)
            return;
        self->m_running = false;
        if (result.isSuccess()) {
            // Typed "origin" and it succeeded: the field is cleared. Typed over to "origin2"
            // meanwhile: it stays.
            for (const auto& [field, text] : used) {
                if (field && field->text() == text)
                    field->clear();
            }
        }
        self->sync();
    });
}

void showRowsOrEmpty(HoverRowList* list, QLabel* empty, int rows) {
    // The list learns its new count before anything else: hiding it may end a hover, and
    // that lays out and measures the rows it still thinks it has.
    list->showRows(rows);
    empty->setVisible(rows == 0);
    list->setVisible(rows != 0);
}

int sectionHeaderHeight() {
    // Measured once. It matches the painter's 10 above and 4 below, so with a line height of 13 it
    // comes to 27.
    static const int h = 10 + QFontMetrics(Fonts::system(10, QFont::Bold)).height() + 4;
    return h;
}

void paintSectionHeader(QPainter& painter, const QRect& rect, const QString& title, const QPalette& palette) {
    painter.save();
    painter.setFont(Fonts::system(10, QFont::Bold));
    painter.setPen(SystemColors::secondary(palette));
    const QRect text = rect.adjusted(12, 10, -12, -4);
    painter.drawText(text, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, title.toUpper());
    painter.restore();
}

int lineHeight(const QFont& font) {
    // Keyed by the font's key, so equal fonts share one entry. The cache is static and never
    // emptied.
    static QHash<QString, int> heights;
    const QString key = font.key();
    auto it = heights.constFind(key);
    if (it == heights.constEnd())
        it = heights.insert(key, QFontMetrics(font).height());
    return *it;
}

QString elideRight(const QString& text, const QFont& font, int width) {
    // A negative width is clamped to 0.
    return QFontMetrics(font).elidedText(text, Qt::ElideRight, qMax(0, width));
}

QString elideMiddle(const QString& text, const QFont& font, int width) {
    return QFontMetrics(font).elidedText(text, Qt::ElideMiddle, qMax(0, width));
}

QFont nameFont() {
    return Fonts::system(12, QFont::Medium);
}

} // namespace ScmTabParts
