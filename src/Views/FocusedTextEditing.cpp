#include "FocusedTextEditing.h"

#include <QApplication>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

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

} // namespace

bool perform(EditAction action, QWidget* target) {
    // A text view's viewport can hold the focus on behalf of its view.
    if (target && !isTextWidget(target) && isTextWidget(target->parentWidget()))
        target = target->parentWidget();
    if (!isTextWidget(target))
        return false;
    return QMetaObject::invokeMethod(target, slotName(action));
}

bool perform(EditAction action) {
    return perform(action, QApplication::focusWidget());
}

} // namespace FocusedTextEditing
