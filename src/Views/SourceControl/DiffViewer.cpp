#include "DiffViewer.h"

#include <QPlainTextEdit>
#include <QVBoxLayout>

// A plain stand-in: the raw text, read-only.
DiffViewer::DiffViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diffViewer"));
    m_text = new QPlainTextEdit(this);
    m_text->setReadOnly(true);
    m_text->setLineWrapMode(QPlainTextEdit::NoWrap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);
}

void DiffViewer::setHunkAction(HunkAction action, const QString& label) {
    m_action = std::move(action);
    m_actionLabel = label;
}

void DiffViewer::setDiffText(const QByteArray& diff) {
    m_diff = diff;
    m_text->setPlainText(diff.isEmpty() ? QStringLiteral("No changes") : QString::fromUtf8(diff));
}

void DiffViewer::showLoading() {
    m_text->setPlainText(QStringLiteral("Loading…"));
}
