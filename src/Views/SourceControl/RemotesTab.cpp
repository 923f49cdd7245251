/*
 * Shows the repository's remotes in a HoverRowList below a form that adds one, and lets a remote's
 * URL be edited in place. Rows are painted from GitService::remotes() by index; m_editors maps a
 * remote's name to its editor state, the typed text plus pointers to the widgets laid over its
 * row. Because a list reset destroys those widgets, rebuild() clears the pointers and places a
 * fresh editor over each remote that still exists, keeping the typed text. An editing row is
 * taller and hides its buttons and URL, so rowHeight, buttonsFor and paintRow all consult
 * m_editors.
 */
#include "RemotesTab.h"

#include "Features/SourceControl/GitService.h"
#include "RepositoryQuestions.h"
#include "ScmTabParts.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QToolButton>

namespace {
using ScmTabParts::rowPaddingV;
using ScmTabParts::rowSpacing;
using ScmTabParts::symbolWidth;
// The URL field over its Save and Cancel buttons.
constexpr int editorFieldHeight = 24;
constexpr int editorButtonHeight = 20;
constexpr int editorSpacing = 4;
// Field 24, gap 4 and buttons 20 make 48 px, the part of an editing row below its name line.
constexpr int editorHeight = editorFieldHeight + editorSpacing + editorButtonHeight;

using ScmTabParts::nameFont;
// URLs are drawn in a monospaced font at size 10.
QFont urlFont() {
    return Fonts::monospaced(10);
}
} // namespace

RemotesTab::RemotesTab(GitService& git, QWidget* parent, SourceControlDialogs*)
    : QWidget(parent), m_git(git) {
    setObjectName(QStringLiteral("remotesTab"));
    m_name = ScmTabParts::field(QStringLiteral("Name (e.g. origin)"), this);
    m_url = ScmTabParts::field(QStringLiteral("URL"), this);
    m_add = ScmTabParts::smallButton(QStringLiteral("Add"), this);
    m_list = new HoverRowList(this);
    m_empty = ScmTabParts::emptyListLabel(QStringLiteral("No remotes configured"), this);

    QBoxLayout* form = ScmTabParts::stackedForm({m_name, m_url}, {m_add});
    ScmTabParts::formOverList(this, form, m_list, m_empty);

    // Empty as typed disables Add; blank after trimming is refused by the action.
    m_addAction = new ScmTabParts::FormAction(
        m_add, {m_name, m_url}, [this] { return !m_name->text().isEmpty() && !m_url->text().isEmpty(); });
    connect(m_add, &QPushButton::clicked, this, &RemotesTab::add);

    // The four callbacks follow the order of HoverRowList::Rows: height, paint, buttons, tooltip;
    // the tooltip is the full URL, which the row may shorten.
    m_list->setRows({
        [this](int row) { return rowHeight(row); },
        [this](QPainter& p, const QRect& rect, int row, bool) { paintRow(p, rect, row); },
        [this](int row) { return buttonsFor(row); },
        [this](int row) { return m_git.remotes().value(row).url; },
    });
    connect(&m_git, &GitService::remotesChanged, this, &RemotesTab::rebuild);
    // An open editor belongs to the remote of its repository: one of the same name in the
    // next repository must not receive its text.
    connect(&m_git, &GitService::repositoryChanged, this, [this] {
        // Clearing before rebuild keeps it from placing any editor from the previous repository.
        m_editors.clear();
        rebuild();
    });
    rebuild();
}

// Finds a remote by walking the service's list; -1 when it is gone. Editors are keyed by name
// rather than row because rows shift as remotes are added or removed.
int RemotesTab::rowOf(const QString& remoteName) const {
    const QList<GitRemote>& remotes = m_git.remotes();
    for (int i = 0; i < remotes.size(); ++i)
        if (remotes[i].name == remoteName)
            return i;
    return -1;
}

void RemotesTab::rebuild() {
    // The reset removes the editors; each comes back over its remote's row if that remains.
    for (RowEditor& editor : m_editors) {
        editor.field = nullptr;
        editor.save = nullptr;
        editor.cancel = nullptr;
    }
    // Resets the list, or shows the empty text, which deletes every row widget.
    ScmTabParts::showRowsOrEmpty(m_list, m_empty, int(m_git.remotes().size()));
    // keys() returns a copy, so removing an entry inside the loop leaves the walk intact; editors
    // of removed remotes are dropped.
    for (const QString& name : m_editors.keys()) {
        if (rowOf(name) < 0)
            m_editors.remove(name);
        else
            placeEditor(name);
    }
}

void RemotesTab::add() {
    // Both fields are trimmed before use; a field holding only spaces stops here without a call to
    // the service.
    const QString name = m_name->text().trimmed();
    const QString url = m_url->text().trimmed();
    if (name.isEmpty() || url.isEmpty())
        return;
    // The service call runs through the form action, which supplies its completion.
    m_addAction->run([this, name, url](GitCompletion done) { m_git.addRemote(name, url, std::move(done)); });
}

void RemotesTab::startEditing(const QString& remoteName) {
    const int row = rowOf(remoteName);
    // A remote already being edited keeps its editor and its typed text.
    if (row < 0 || m_editors.contains(remoteName))
        return;
    // The shown URL never holds a password; the service keeps the stored one on save.
    m_editors.insert(remoteName, RowEditor{m_git.remotes().at(row).url});
    placeEditor(remoteName);
}

void RemotesTab::placeEditor(const QString& remoteName) {
    const int row = rowOf(remoteName);
    RowEditor& state = m_editors[remoteName];
    // Made without a parent: setRowWidget hands it to the list, which owns it from then on.
    auto* editor = new QWidget;
    editor->setAutoFillBackground(false);
    // The field takes the row's whole width, so a narrow sidebar still shows most of a URL;
    // the buttons go below it.
    auto* line = new QVBoxLayout(editor);
    // The top margin skips the name line paintRow draws: rowPaddingV + name height + 1, then field
    // 24, gap 4, buttons 20 and rowPaddingV below, which adds up to rowHeight for an editing row.
    line->setContentsMargins(12, rowPaddingV + ScmTabParts::lineHeight(nameFont()) + 1, 12, rowPaddingV);
    line->setSpacing(editorSpacing);
    state.field = ScmTabParts::field(QStringLiteral("URL"), editor);
    // Restores text typed before a rebuild, or the stored URL on first placement.
    state.field->setText(state.text);
    state.field->setFont(Fonts::system(11));
    state.field->setFixedHeight(editorFieldHeight);
    const auto smallControl = [editor](const QString& title, const QString& name) {
        auto* button = new QToolButton(editor);
        button->setObjectName(name);
        button->setText(title);
        button->setToolButtonStyle(Qt::ToolButtonTextOnly);
        button->setFont(Fonts::system(10));
        button->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
        button->setFixedHeight(editorButtonHeight);
        return button;
    };
    state.save = smallControl(QStringLiteral("Save"), QStringLiteral("remoteSave"));
    state.cancel = smallControl(QStringLiteral("Cancel"), QStringLiteral("remoteCancel"));
    line->addWidget(state.field);
    auto* buttons = new QHBoxLayout;
    buttons->setSpacing(4);
    buttons->addStretch(1);
    buttons->addWidget(state.save);
    buttons->addWidget(state.cancel);
    line->addLayout(buttons);
    // Typed text is kept in m_editors as well as in the field, so it survives the widget being
    // destroyed by a reset.
    connect(state.field, &QLineEdit::textChanged, this, [this, remoteName](const QString& text) {
        if (m_editors.contains(remoteName))
            m_editors[remoteName].text = text;
    });
    connect(state.save, &QAbstractButton::clicked, this, [this, remoteName] { save(remoteName); });
    connect(state.cancel, &QAbstractButton::clicked, this, [this, remoteName] { stopEditing(remoteName); });
    // The relayout lets the row take its taller editing height.
    m_list->setRowWidget(row, editor);
    m_list->relayout();
}

void RemotesTab::stopEditing(const QString& remoteName) {
    // Nothing happens for a remote that is not being edited.
    if (!m_editors.remove(remoteName))
        return;
    const int row = rowOf(remoteName);
    // The remote may already be gone, leaving no row widget to remove.
    if (row >= 0)
        m_list->setRowWidget(row, nullptr);
    // The row shrinks back to its name and URL lines.
    m_list->relayout();
}

void RemotesTab::save(const QString& remoteName) {
    if (!m_editors.contains(remoteName))
        return;
    // The text is read before stopEditing drops the entry.
    const QString url = m_editors.value(remoteName).text;
    const int row = rowOf(remoteName);
    // Only a URL that differs from the stored one reaches the service; saving an untouched field
    // just closes the editor.
    const bool unchanged = row >= 0 && m_git.remotes().at(row).url == url;
    stopEditing(remoteName);
    if (!unchanged)
        m_git.setRemoteURL(remoteName, url);
}

QList<RowButton> RemotesTab::buttonsFor(int row) {
    const QString name = m_git.remotes().value(row).name;
    // An editing row offers no buttons, so Edit URL cannot be chosen again while its editor is
    // open.
    if (m_editors.contains(name))
        return {};
    // A click runs once it is over: by then another repository may be open.
    return {{QStringLiteral("pencil"), QStringLiteral("Edit URL"),
             RepositoryQuestions::bound(m_git, [this, name] { startEditing(name); })},
            {QStringLiteral("trash"), QStringLiteral("Remove remote"),
             RepositoryQuestions::bound(m_git, [this, name] { m_git.removeRemote(name); })}};
}

int RemotesTab::rowHeight(int row) const {
    const bool editing = m_editors.contains(m_git.remotes().value(row).name);
    // The line heights are computed on the first call and reused after that, as the fonts do not
    // change.
    static const int nameHeight = ScmTabParts::lineHeight(nameFont());
    static const int urlHeight = ScmTabParts::lineHeight(urlFont());
    // An editing row is 2 × rowPaddingV + name height + 1 + 48; otherwise the URL line's height
    // takes the place of the 48.
    return 2 * rowPaddingV + nameHeight + 1 + (editing ? editorHeight : urlHeight);
}

void RemotesTab::paintRow(QPainter& p, const QRect& rect, int row) {
    // value() gives an empty remote for a row outside the list.
    const GitRemote remote = m_git.remotes().value(row);
    const QPalette& pal = palette();
    const QRect content = rect.adjusted(12, rowPaddingV, -12, -rowPaddingV);
    const int nameHeight = ScmTabParts::lineHeight(nameFont());
    // The 12 px network symbol is centred on the name line.
    Symbols::paintTinted(
        p, QRect(content.left() + 1, content.top() + (nameHeight - 12) / 2, symbolWidth - 2, 12),
        QStringLiteral("network"), SystemColors::secondary(pal));
    const int left = content.left() + symbolWidth + rowSpacing;
    const int width = content.right() - left;
    p.setFont(nameFont());
    p.setPen(SystemColors::primary(pal));
    // The name is cut at its end, the URL in its middle so both its start and its end stay
    // visible.
    p.drawText(QRect(left, content.top(), width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
               ScmTabParts::elideRight(remote.name, nameFont(), width));
    // While editing, the editor covers the URL line, so only the name is painted.
    if (m_editors.contains(remote.name))
        return;
    p.setFont(urlFont());
    p.setPen(SystemColors::secondary(pal));
    p.drawText(QRect(left, content.top() + nameHeight + 1, width, ScmTabParts::lineHeight(urlFont())),
               Qt::AlignLeft | Qt::AlignVCenter, ScmTabParts::elideMiddle(remote.url, urlFont(), width));
}
