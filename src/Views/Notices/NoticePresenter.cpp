/*
 * Queues posted notices and shows them one at a time as window-modal message boxes; each box's
 * finished signal clears the current box and opens the next.
 */
#include "NoticePresenter.h"

#include <QLabel>
#include <QMessageBox>
#include <QWidget>

NoticePresenter::NoticePresenter(QWidget* window) : QObject(window), m_window(window) {
    connect(&UserNotices::shared(), &UserNotices::posted, this, [this](const UserNotice& notice) {
        m_queue.append(notice);
        showNext();
    });
}

void NoticePresenter::showNext() {
    // Returns while a box is open; the finished handler calls back here, so the queue drains in
    // posting order.
    if (m_box || m_queue.isEmpty())
        return;
    const UserNotice notice = m_queue.takeFirst();
    auto* box = new QMessageBox(m_window);
    box->setObjectName(QStringLiteral("userNotice"));
    box->setAttribute(Qt::WA_DeleteOnClose);
    box->setWindowModality(Qt::WindowModal);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("KelvoStudio"));
    // File names and parser messages are shown as they are, never as markup.
    box->setTextFormat(Qt::PlainText);
    box->setText(notice.title);
    box->setInformativeText(notice.message);
    // The informative label does not follow setTextFormat.
    for (QLabel* label : box->findChildren<QLabel*>())
        label->setTextFormat(Qt::PlainText);
    box->setStandardButtons(QMessageBox::Ok);
    // m_box is a QPointer, so it also becomes null when the box, deleted on close, is destroyed.
    m_box = box;
    connect(box, &QMessageBox::finished, this, [this] {
        m_box = nullptr;
        showNext();
    });
    box->open();
}
