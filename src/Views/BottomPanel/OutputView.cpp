#include "OutputView.h"

#include "Services/NotificationHub.h"
#include "Style/Fonts.h"

#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

OutputView::OutputView(const QString& bottomAnchor, QWidget* parent)
    : QWidget(parent), m_bottomAnchor(bottomAnchor) {
    setObjectName(QStringLiteral("outputView"));
    m_text = new OutputTextView(m_blocks, this);
    m_text->setObjectName(bottomAnchor);
    m_text->setFrameShape(QFrame::NoFrame);
    m_text->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_text->setPlaceholderText(emptyText());
    m_text->setFont(Fonts::monospaced(12));

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_text);

    NotificationHub::shared().observe(NotificationName::codeOutput, this, [this](const Notification& n) {
        // Only text is output; anything else is ignored without scrolling.
        if (n.object.typeId() == QMetaType::QString)
            append(n.object.toString());
    });
    NotificationHub::shared().observe(NotificationName::clearOutput, this,
                                      [this](const Notification&) { clear(); });
}

void OutputView::appendTranscript(const OutputTranscript& transcript, qsizetype skip) {
    transcript.read([this, &skip](QStringView piece) {
        const qsizetype skipped = std::min(skip, piece.size());
        skip -= skipped;
        append(piece.sliced(skipped));
    });
}

void OutputView::append(QStringView piece) {
    if (piece.isEmpty())
        return;
    // The text exactly as received (one copy, into blocks); the screen follows once per turn.
    m_blocks.append(piece);
    scheduleScreenUpdate();
}

void OutputView::setLimit(qsizetype characters) {
    m_blocks.setLimit(characters);
}

void OutputView::clear() {
    m_blocks.clear();
    m_text->textChanged(false);
}

void OutputView::setColors(const QColor& background, const QColor& text) {
    QPalette p = m_text->palette();
    p.setColor(QPalette::Base, background);
    p.setColor(QPalette::Window, background);
    p.setColor(QPalette::Text, text);
    p.setColor(QPalette::PlaceholderText, text);
    m_text->setPalette(p);
    setAutoFillBackground(true);
    QPalette own = palette();
    own.setColor(QPalette::Window, background);
    setPalette(own);
}

void OutputView::scheduleScreenUpdate() {
    // The pieces that arrive in one turn of the event loop reach the screen together.
    if (m_updatePending)
        return;
    m_updatePending = true;
    QTimer::singleShot(0, this, [this] {
        m_updatePending = false;
        // New output is always brought into view, also when the user had scrolled up.
        m_text->textChanged(true);
    });
}
