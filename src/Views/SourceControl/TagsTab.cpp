/*
 * Shows a form (tag name, optional annotation, Create) above a HoverRowList of the repository's
 * tags, each row offering push and delete. Row heights vary: a name line, then an annotation line
 * and a sha line when present, with 1 px between lines and rowPaddingV above and below. The
 * constructor caches the three line heights for rowHeight, and paintRow lays its lines out with
 * the same steps, so the two must change together. All callbacks read m_git.tags() by row index
 * when called, and tagsChanged runs rebuild.
 */
#include "TagsTab.h"

#include "Features/SourceControl/GitService.h"
#include "RepositoryQuestions.h"
#include "ScmTabParts.h"
#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"

#include <QBoxLayout>
#include <QFontMetrics>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>

namespace {
using ScmTabParts::rowPaddingV;
using ScmTabParts::rowSpacing;
using ScmTabParts::symbolWidth;

using ScmTabParts::nameFont;
QFont annotationFont() {
    return Fonts::system(10);
}
QFont shaFont() {
    return Fonts::monospaced(10);
}
// An annotation that is present but empty gets no line of its own, yet paintRow still treats the
// tag as annotated for its symbol.
bool hasAnnotationLine(const GitTag& tag) {
    return tag.annotation && !tag.annotation->isEmpty();
}
} // namespace

// The dialogs parameter is unnamed and ignored: nothing in this tab asks a question.
TagsTab::TagsTab(GitService& git, QWidget* parent, SourceControlDialogs*) : QWidget(parent), m_git(git) {
    setObjectName(QStringLiteral("tagsTab"));
    m_name = ScmTabParts::field(QStringLiteral("Tag name (e.g. v1.0)"), this);
    m_annotation = ScmTabParts::field(QStringLiteral("Annotation (optional)"), this);
    m_create = ScmTabParts::smallButton(QStringLiteral("Create"), this);
    m_list = new HoverRowList(this);
    m_empty = ScmTabParts::emptyListLabel(QStringLiteral("No tags"), this);

    QBoxLayout* form = ScmTabParts::stackedForm({m_name, m_annotation}, {m_create});
    ScmTabParts::formOverList(this, form, m_list, m_empty);

    // Create is conditioned on a name that is non-empty after trimming; whitespace alone does not
    // count.
    m_createAction = new ScmTabParts::FormAction(m_create, {m_name, m_annotation},
                                                 [this] { return !m_name->text().trimmed().isEmpty(); });
    connect(m_create, &QPushButton::clicked, this, &TagsTab::create);

    // These cached heights must match the fonts paintRow uses, or rows would be sized for text
    // other than what is drawn.
    m_nameHeight = ScmTabParts::lineHeight(nameFont());
    m_annotationHeight = ScmTabParts::lineHeight(annotationFont());
    m_shaHeight = ScmTabParts::lineHeight(shaFont());
    m_list->setRows({
        [this](int row) { return rowHeight(row); },
        [this](QPainter& p, const QRect& rect, int row, bool) { paintRow(p, rect, row); },
        [this](int row) { return buttonsFor(row); },
        [this](int row) {
            const GitTag tag = m_git.tags().value(row);
            // The row text is the name alone, or the name and the annotation on a second line.
            return hasAnnotationLine(tag) ? tag.name + QLatin1Char('\n') + *tag.annotation : tag.name;
        },
    });
    connect(&m_git, &GitService::tagsChanged, this, &TagsTab::rebuild);
    rebuild();
}

void TagsTab::rebuild() {
    ScmTabParts::showRowsOrEmpty(m_list, m_empty, int(m_git.tags().size()));
}

void TagsTab::create() {
    const QString name = m_name->text().trimmed();
    // Guards again in case the button is clicked while the condition is false; the trimmed name is
    // what gets created.
    if (name.isEmpty())
        return;
    // The annotation is not trimmed: only an exactly empty one becomes nullopt, and whitespace is
    // passed on as is.
    const QString message = m_annotation->text();
    m_createAction->run([this, name, message](GitCompletion done) {
        m_git.createTag(name, message.isEmpty() ? std::nullopt : std::optional<QString>(message),
                        std::move(done));
    });
}

QList<RowButton> TagsTab::buttonsFor(int row) {
    // The name is captured so each button targets the tag it was built for; the push always goes
    // to the remote named "origin".
    const QString name = m_git.tags().value(row).name;
    // Pushing waits for the network: it runs in the background like Push.
    // A click runs once it is over: by then another repository may be open.
    return {{QStringLiteral("arrow.up.circle"), QStringLiteral("Push tag"),
             RepositoryQuestions::bound(
                 m_git, [this, name] { m_git.pushTagInBackground(name, QStringLiteral("origin")); })},
            {QStringLiteral("trash"), QStringLiteral("Delete tag"),
             RepositoryQuestions::bound(m_git, [this, name] { m_git.deleteTag(name); })}};
}

int TagsTab::rowHeight(int row) const {
    // Any row may be asked for: the tags can change before the list hears of it.
    const GitTag tag = m_git.tags().value(row);
    // With line heights of 16, 13 and 13 and a padding of 4, a tag with both extra lines is
    // 16+1+13+1+13+2*4 = 52.
    int h = m_nameHeight;
    if (hasAnnotationLine(tag))
        h += 1 + m_annotationHeight;
    if (tag.sha)
        h += 1 + m_shaHeight;
    return h + 2 * rowPaddingV;
}

void TagsTab::paintRow(QPainter& p, const QRect& rect, int row) {
    const GitTag tag = m_git.tags().value(row);
    const QPalette& pal = palette();
    const QRect content = rect.adjusted(12, rowPaddingV, -12, -rowPaddingV);
    // Here any annotation, even an empty one, selects the filled, accent-coloured symbol.
    const bool annotated = tag.annotation.has_value();
    const int nameHeight = ScmTabParts::lineHeight(nameFont());
    // The 12 px symbol is centred on the name line; e.g. a name height of 16 places it 2 px down,
    // with 1 px of inset on each side of symbolWidth.
    Symbols::paintTinted(
        p, QRect(content.left() + 1, content.top() + (nameHeight - 12) / 2, symbolWidth - 2, 12),
        annotated ? QStringLiteral("tag.fill") : QStringLiteral("tag"),
        annotated ? SystemColors::accent(pal) : SystemColors::secondary(pal));
    const int left = content.left() + symbolWidth + rowSpacing;
    const int width = content.right() - left;
    int y = content.top();
    p.setFont(nameFont());
    p.setPen(SystemColors::primary(pal));
    p.drawText(QRect(left, y, width, nameHeight), Qt::AlignLeft | Qt::AlignVCenter,
               ScmTabParts::elideRight(tag.name, nameFont(), width));
    // The 1 px step after each line matches the "1 +" terms in rowHeight.
    y += nameHeight + 1;
    p.setPen(SystemColors::secondary(pal));
    if (hasAnnotationLine(tag)) {
        const int h = ScmTabParts::lineHeight(annotationFont());
        p.setFont(annotationFont());
        QString line = *tag.annotation;
        // Line breaks become spaces so a multi-line annotation fits its single row line before
        // eliding.
        line.replace(QLatin1Char('\n'), QLatin1Char(' '));
        p.drawText(QRect(left, y, width, h), Qt::AlignLeft | Qt::AlignVCenter,
                   ScmTabParts::elideRight(line, annotationFont(), width));
        y += h + 1;
    }
    if (tag.sha) {
        p.setFont(shaFont());
        p.drawText(QRect(left, y, width, ScmTabParts::lineHeight(shaFont())),
                   Qt::AlignLeft | Qt::AlignVCenter, tag.sha->left(7));
    }
}
