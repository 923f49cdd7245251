#pragma once

#include "Features/SourceControl/CredentialStatus.h"

#include <QWidget>
#include <functional>

class QLabel;

// Which kinds of git credentials are set up: three chips and a hint, checked each time
// the row comes on screen, by whether files exist.
class CredentialStatusRow : public QWidget {
    Q_OBJECT
public:
    explicit CredentialStatusRow(QWidget* parent = nullptr);

    const CredentialStatus& status() const { return m_status; }
    QString hintText() const;

    // Tests look at places of their own.
    using Places = std::function<CredentialDetection::Places()>;
    static void setPlaces(Places places);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void detect();
    void display(const CredentialStatus& status);

    CredentialStatus m_status;
    QList<QWidget*> m_chips;
    QLabel* m_hint = nullptr;
};
