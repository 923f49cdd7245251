#include "FocusedTextEditing.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <algorithm>

namespace FocusedTextEditing {

namespace {

const char* slotName(EditAction action) {
    switch (action) {
    case EditAction::undo:
        return "undo";
    case EditAction::redo:
        return "redo";
    case EditAction::cut:
        return "cut";
    case EditAction::copy:
        return "copy";
    case EditAction::paste:
        return "paste";
    case EditAction::selectAll:
        return "selectAll";
    }
    return "";
}

bool isTextWidget(QWidget* w) {
    return qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

bool editTargetHasMethod(QWidget* w, const char* name) {
    return w->metaObject()->indexOfMethod(QByteArray(name) + "()") >= 0;
}

// A view that selects on its own terms (the Output tab, the diff viewer) offers the commands
// it can do as invokable methods of those names.
bool editTargetSelectsOnItsOwn(QWidget* w) {
    return editTargetHasMethod(w, "copy") || editTargetHasMethod(w, "selectAll");
}

bool editTargetIsSelectableLabel(QWidget* w) {
    auto* label = qobject_cast<QLabel*>(w);
    return label &&
           (label->textInteractionFlags() & (Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard));
}

// The text of a list's or tree's selected rows, top to bottom; the current row's when none is
// selected.
QString editTargetRowsText(const QAbstractItemView& view) {
    QModelIndexList rows =
        view.selectionModel() ? view.selectionModel()->selectedIndexes() : QModelIndexList{};
    if (rows.isEmpty() && view.currentIndex().isValid())
        rows = {view.currentIndex()};
    std::sort(rows.begin(), rows.end(), [&view](const QModelIndex& a, const QModelIndex& b) {
        const QRect ra = view.visualRect(a);
        const QRect rb = view.visualRect(b);
        return ra.top() != rb.top() ? ra.top() < rb.top() : a.column() < b.column();
    });
    QStringList texts;
    for (const QModelIndex& index : rows)
        texts << index.data(Qt::DisplayRole).toString();
    return texts.join(QLatin1Char('\n'));
}

bool editTargetPerformOnList(QAbstractItemView& view, EditAction action) {
    switch (action) {
    case EditAction::copy: {
        const QString text = editTargetRowsText(view);
        if (!text.isEmpty())
            QApplication::clipboard()->setText(text);
        return true;
    }
    case EditAction::selectAll:
        view.selectAll(); // a list that selects one row at a time keeps its row
        return true;
    default:
        return false;
    }
}

bool editTargetPerformOnLabel(QLabel& label, EditAction action) {
    switch (action) {
    case EditAction::copy:
        if (label.hasSelectedText())
            QApplication::clipboard()->setText(label.selectedText());
        return true;
    case EditAction::selectAll:
        label.setSelection(0, int(label.text().size()));
        return true;
    default:
        return false;
    }
}

} // namespace

bool perform(EditAction action, QWidget* target) {
    // The focus may sit on a part of a view (a scroll area's viewport, a row's button): the
    // command goes to the nearest widget that selects or edits.
    for (QWidget* w = target; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
        if (isTextWidget(w))
            return QMetaObject::invokeMethod(w, slotName(action));
        if (auto* list = qobject_cast<QAbstractItemView*>(w))
            return editTargetPerformOnList(*list, action);
        if (editTargetIsSelectableLabel(w))
            return editTargetPerformOnLabel(*static_cast<QLabel*>(w), action);
        if (editTargetSelectsOnItsOwn(w))
            return editTargetHasMethod(w, slotName(action)) && QMetaObject::invokeMethod(w, slotName(action));
    }
    return false;
}

bool perform(EditAction action) {
    return perform(action, QApplication::focusWidget());
}

} // namespace FocusedTextEditing
