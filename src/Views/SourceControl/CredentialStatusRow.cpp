/*
 * Shows which kinds of git credentials were found as three self-painted chips plus a hint line,
 * and refreshes them every time the row is shown. Each refresh marks any earlier look as cancelled
 * through its shared flag, then hands a new flag to CredentialDetection::detectInBackground, whose
 * callback fills the chips and hint. The places searched come from a process-wide provider that
 * setPlaces can replace; when it is empty, CredentialDetection::currentPlaces is used.
 */
#include "CredentialStatusRow.h"

#include "Style/Fonts.h"
#include "Style/Symbols.h"
#include "Style/SystemColors.h"
#include "Views/Labels.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

namespace {

// A function-local static, so setPlaces and every row share one provider; it is empty until
// setPlaces is called.
CredentialStatusRow::Places& placesProvider() {
    static CredentialStatusRow::Places provider;
    return provider;
}

// One chip: a symbol and a label on a tinted rounded background.
class Chip : public QWidget {
public:
    Chip(const QString& label, QWidget* parent) : QWidget(parent), m_label(label) {
        setObjectName(QStringLiteral("credentialChip"));
        setFont(Fonts::system(10));
        const QFontMetrics fm(font());
        // Width is left padding 6, symbol 10, gap 4, label text, right padding 6; a label 40
        // pixels wide gives 66. Height is the taller of the symbol and the font, plus 4.
        setFixedSize(6 + 10 + 4 + fm.horizontalAdvance(label) + 6, qMax(10, fm.height()) + 4);
    }
    void setOn(bool on) {
        m_on = on;
        setProperty("on", on);
        // The "on" property and symbol tag follow the chip's state so they never disagree with
        // what paintEvent draws.
        Symbols::tag(this, on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"));
        update();
    }
    bool isOn() const { return m_on; }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        // The on state is tinted green and the off state uses the palette's secondary colour, both
        // kept faint by the alpha set next.
        QColor back = m_on ? SystemColors::color(SystemColor::green) : SystemColors::secondary(palette());
        back.setAlphaF(m_on ? 0.1 : 0.08);
        p.setPen(Qt::NoPen);
        p.setBrush(back);
        p.drawRoundedRect(QRectF(rect()), 4, 4);
        const QColor mark =
            m_on ? SystemColors::markColor(SystemColor::green) : SystemColors::secondary(palette());
        // The symbol sits at x 6 and is centred vertically; the text starts at 20 (6 + 10 + 4) and
        // stops 6 pixels before the right edge, matching the size fixed in the constructor.
        Symbols::paintTinted(p, QRect(6, (height() - 10) / 2, 10, 10),
                             m_on ? QStringLiteral("checkmark.circle.fill") : QStringLiteral("circle"), mark);
        p.setPen(SystemColors::primary(palette()));
        p.drawText(QRect(20, 0, width() - 20 - 6, height()), Qt::AlignLeft | Qt::AlignVCenter, m_label);
    }

private:
    QString m_label;
    bool m_on = false;
};

} // namespace

void CredentialStatusRow::setPlaces(Places places) {
    placesProvider() = std::move(places);
}

CredentialStatusRow::CredentialStatusRow(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("credentialStatusRow"));
    auto* title = new QLabel(QStringLiteral("Credentials detected"), this);
    title->setTextFormat(Qt::PlainText);
    title->setFont(Fonts::system(11, QFont::DemiBold));
    auto* chips = new QHBoxLayout;
    chips->setSpacing(12);
    chips->setContentsMargins(0, 0, 0, 0);
    // Chip order matters: display switches chips by index 0, 1, 2 in this same order.
    for (const QString& label :
         {QStringLiteral("SSH key"), QStringLiteral("gh CLI"), QStringLiteral("git helper")}) {
        auto* chip = new Chip(label, this);
        chip->setOn(false);
        chips->addWidget(chip);
        m_chips << chip;
    }
    chips->addStretch(1);
    m_hint = new QLabel(this);
    m_hint->setTextFormat(Qt::PlainText);
    m_hint->setFont(Fonts::system(10));
    Labels::useSecondaryColour(m_hint);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(4);
    layout->addWidget(title);
    layout->addLayout(chips);
    layout->addWidget(m_hint);
    // Starts with every chip off and the hint of an empty status until the first look is made.
    display(CredentialStatus{});
}

CredentialStatusRow::~CredentialStatusRow() {
    // Marks the look still under way as cancelled so its flag records that the row is gone.
    if (m_lookup)
        m_lookup->store(true);
}

QString CredentialStatusRow::hintText() const {
    return m_hint->text();
}

void CredentialStatusRow::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    detect();
}

void CredentialStatusRow::detect() {
    // A look already running is marked cancelled before the new flag replaces it.
    if (m_lookup)
        m_lookup->store(true);
    m_lookup = std::make_shared<std::atomic_bool>(false);
    // display clears m_looking and sets the hint, so the looking state and text must be set after
    // it, not before.
    display(CredentialStatus{});
    m_looking = true;
    m_hint->setText(QStringLiteral("Looking for credentials…"));
    Places places = placesProvider() ? placesProvider() : Places(&CredentialDetection::currentPlaces);
    CredentialDetection::detectInBackground(std::move(places), m_lookup, this,
                                            [this](const CredentialStatus& status) { display(status); });
}

// Receives both the empty status at the start of a look and the background answer, and always ends
// the looking state.
void CredentialStatusRow::display(const CredentialStatus& status) {
    m_looking = false;
    m_status = status;
    static_cast<Chip*>(m_chips[0])->setOn(status.hasSSHKey);
    static_cast<Chip*>(m_chips[1])->setOn(status.hasGitHubCLI);
    static_cast<Chip*>(m_chips[2])->setOn(status.hasGitCredentialHelper);
    m_hint->setText(status.hint());
}
