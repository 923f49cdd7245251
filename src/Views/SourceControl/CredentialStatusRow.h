#pragma once

#include "Features/SourceControl/CredentialStatus.h"

#include <QWidget>
#include <functional>

class QLabel;

// Which kinds of git credentials are set up: three chips and a hint, checked each time
// the row comes on screen, by whether files exist and by git's credential.helper setting.
// The looking is done off the main thread (git can wait on what its configuration names);
// until its answer comes the chips are off and the hint says the row is looking.
class CredentialStatusRow : public QWidget {
    Q_OBJECT
public:
    explicit CredentialStatusRow(QWidget* parent = nullptr);
    ~CredentialStatusRow() override;

    const CredentialStatus& status() const { return m_status; }
    QString hintText() const;
    // A look has started and its answer has not come yet.
    bool isLooking() const { return m_looking; }

    // Tests look at places of their own.
    using Places = std::function<CredentialDetection::Places()>;
    static void setPlaces(Places places);

protected:
    void showEvent(QShowEvent* event) override;

private:
    void detect();
    void display(const CredentialStatus& status);

    CredentialStatus m_status;
    bool m_looking = false;
    // The look under way; set when a newer one replaces it or the row goes.
    GitProcess::Cancellation m_lookup;
    QList<QWidget*> m_chips;
    QLabel* m_hint = nullptr;
};
