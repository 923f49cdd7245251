/*
 * CommitListModel holds the commits and gives views each summary as display text and tooltip.
 * CommitRow paints each row from the same model, reading the commit list directly rather than
 * through the index's data. A row shows the summary line above a line with the short hash, author
 * and date. A left-button release on a row passes its SHA to the click handler.
 */
#include "CommitRow.h"

#include "ElidedLabel.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QMouseEvent>
#include <QPainter>

void CommitListModel::setCommits(QList<GitCommit> commits) {
    // A full reset: the new list replaces the old one and views rebuild all their rows.
    beginResetModel();
    m_commits = std::move(commits);
    endResetModel();
}

int CommitListModel::rowCount(const QModelIndex& parent) const {
    // A flat list: only the invisible root has children.
    return parent.isValid() ? 0 : int(m_commits.size());
}

QVariant CommitListModel::data(const QModelIndex& index, int role) const {
    if (!index.isValid() || index.row() >= int(m_commits.size()))
        return {};
    const GitCommit& commit = m_commits[index.row()];
    switch (role) {
    case Qt::DisplayRole:
        return commit.summary;
    case Qt::ToolTipRole:
        return plainToolTip(commit.summary);
    default:
        return {};
    }
}

CommitRow::CommitRow(const CommitListModel& model, QObject* parent)
    : QStyledItemDelegate(parent), m_model(model), m_summaryFont(Fonts::system(12)),
      m_hashFont(Fonts::monospaced(10)), m_metaFont(Fonts::system(10)) {}

void CommitRow::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const {
    // Rows outside the list paint nothing.
    if (!index.isValid() || index.row() >= int(m_model.commits().size()))
        return;
    // Counts rows painted since resetPaintCount; the counter is mutable because paint is const.
    ++m_paintedRows;
    const GitCommit& commit = m_model.commits()[index.row()];
    const QPalette& palette = option.palette;
    painter->save();
    if (option.state & QStyle::State_MouseOver) {
        QColor wash = SystemColors::primary(palette);
        wash.setAlphaF(0.05);
        painter->fillRect(option.rect, wash);
    }
    // Leaves 12 px of padding at the sides and 6 px at the top and bottom.
    const QRect content = option.rect.adjusted(12, 6, -12, -6);

    const QFont& summaryFont = m_summaryFont;
    const QFontMetrics summaryMetrics(summaryFont);
    QString summary = commit.summary;
    // Line breaks become spaces so a multi-line summary stays on one line before it is elided.
    summary.replace(u'\n', u' ');
    painter->setFont(summaryFont);
    painter->setPen(SystemColors::primary(palette));
    const QRect summaryRect(content.left(), content.top(), content.width(), summaryMetrics.height());
    painter->drawText(summaryRect, Qt::AlignLeft | Qt::AlignVCenter,
                      summaryMetrics.elidedText(summary, Qt::ElideRight, content.width()));

    const QFont& hashFont = m_hashFont;
    const QFont& metaFont = m_metaFont;
    // bottom() + 1 is the first pixel below the summary, and the second line starts 2 px under
    // that.
    const int lineTop = summaryRect.bottom() + 1 + 2;
    const int lineHeight = std::max(QFontMetrics(hashFont).height(), QFontMetrics(metaFont).height());
    int x = content.left();
    const auto drawPart = [&](const QString& text, const QFont& font, const QColor& color) {
        // Once the width is used up, the remaining parts are skipped.
        if (x >= content.right())
            return;
        const QFontMetrics metrics(font);
        const QString shown = metrics.elidedText(text, Qt::ElideRight, content.right() - x);
        painter->setFont(font);
        painter->setPen(color);
        painter->drawText(QRect(x, lineTop, content.right() - x, lineHeight),
                          Qt::AlignLeft | Qt::AlignVCenter, shown);
        // Advances by the width of what was actually drawn, elided or not, plus a 6 px gap. For
        // example, a hash 49 px wide puts the author at left + 55.
        x += metrics.horizontalAdvance(shown) + 6;
    };
    const bool dark = SystemColors::isDarkAppearance(palette);
    drawPart(shortHash(commit.id), hashFont, SystemColors::color(SystemColor::orange, dark));
    drawPart(commit.author, metaFont, SystemColors::secondary(palette));
    drawPart(commit.date, metaFont, SystemColors::secondary(palette));
    painter->restore();
}

// Every row is 44 px high; the width of 200 is only a hint.
QSize CommitRow::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {200, rowHeight};
}

bool CommitRow::editorEvent(QEvent* event, QAbstractItemModel*, const QStyleOptionViewItem&,
                            const QModelIndex& index) {
    // Only a left-button release counts. Returning false leaves every other event to default
    // handling.
    if (event->type() != QEvent::MouseButtonRelease ||
        static_cast<QMouseEvent*>(event)->button() != Qt::LeftButton)
        return false;
    if (!index.isValid() || index.row() >= int(m_model.commits().size()))
        return false;
    if (m_onClick)
        m_onClick(m_model.commits()[index.row()].id);
    // Returns true, consuming the release, even when no click handler is set.
    return true;
}
