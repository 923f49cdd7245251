#pragma once

#include "Services/UserNotices.h"

#include <QList>
#include <QMessageBox>
#include <QObject>
#include <QPointer>

// Shows every posted notice over `window` as a window-modal message box, one at a time:
// notices that arrive while one is open wait their turn. The box does not block the caller.
class NoticePresenter : public QObject {
    Q_OBJECT
public:
    explicit NoticePresenter(QWidget* window);

    // The box on screen, if any (tests answer it).
    QMessageBox* currentBox() const { return m_box; }
    qsizetype waiting() const { return m_queue.size(); }

private:
    void showNext();

    QWidget* m_window;
    QList<UserNotice> m_queue;
    QPointer<QMessageBox> m_box;
};
