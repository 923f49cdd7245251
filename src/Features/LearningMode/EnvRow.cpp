#include "EnvRow.h"

#include "LessonFieldText.h"
#include "LessonPanelStyle.h"
#include "LessonTexts.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QTimer>
#include <QToolButton>
#include <algorithm>

namespace {
constexpr int copiedMarkMilliseconds = 1500;
}

EnvRow::EnvRow(const QString& key, bool isSet, bool isKo, int width, ClipboardWriter clipboard,
               QWidget* parent)
    : QWidget(parent), m_key(key), m_isSet(isSet), m_isKo(isKo), m_width(width),
      m_clipboard(std::move(clipboard)), m_layout(new QVBoxLayout(this)) {
    setObjectName("envRow");
    m_layout->setContentsMargins(0, 2, 0, 2);
    m_layout->setSpacing(4);
    rebuild();
}

void EnvRow::setIsSet(bool isSet) {
    if (isSet == m_isSet)
        return;
    m_isSet = isSet;
    rebuild();
}

void EnvRow::copyExport() {
    if (m_clipboard)
        m_clipboard(LessonTexts::exportLine(m_key));
    setCopied(true);
    // Each press schedules its own reset, so the mark goes 1.5 s after the first press.
    QTimer::singleShot(copiedMarkMilliseconds, this, [this] { setCopied(false); });
}

void EnvRow::setCopied(bool copied) {
    if (copied == m_copied)
        return;
    m_copied = copied;
    if (m_copyButton) {
        const auto& texts = LessonTexts::panelTexts(m_isKo);
        LessonPanelStyle::setButtonLabel(m_copyButton, m_copied ? texts.copied : texts.copyExport);
    }
}

void EnvRow::rebuild() {
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_copyButton = nullptr;

    const auto& texts = LessonTexts::panelTexts(m_isKo);
    auto* line = new QWidget(this);
    auto* lineLayout = new QHBoxLayout(line);
    lineLayout->setContentsMargins(0, 0, 0, 0);
    lineLayout->setSpacing(6);
    constexpr int markSize = 12;
    QLabel* mark = LessonPanelStyle::symbol(
        m_isSet ? "checkmark.circle.fill" : "xmark.circle.fill", markSize,
        LessonPanelStyle::namedSymbol(m_isSet ? SystemColor::green : SystemColor::red), line);
    mark->setObjectName("envStatus");
    lineLayout->addWidget(mark);
    // Only a real variable name can go into a shell "export" line.
    if (!m_isSet && LessonTexts::isValidEnvironmentName(m_key)) {
        m_copyButton = LessonPanelStyle::plainButton(texts.copyExport, QString(), 10,
                                                     LessonPanelStyle::accentText(), line);
        m_copyButton->setObjectName("copyExportButton");
        connect(m_copyButton, &QToolButton::clicked, this, &EnvRow::copyExport);
    }
    // The name came with the link: one plain line, whatever it holds, and no wider than the
    // room the mark and the button leave; the tooltip gives more of a name cut short.
    const QFont nameFont = Fonts::monospaced(11);
    int nameWidth = m_width - markSize - lineLayout->spacing();
    if (m_copyButton) {
        // Room for the longer of the button's two labels, so "Copied!" never moves the name.
        const int exportWidth = m_copyButton->sizeHint().width();
        LessonPanelStyle::setButtonLabel(m_copyButton, texts.copied);
        nameWidth -= std::max(exportWidth, m_copyButton->sizeHint().width()) + lineLayout->spacing();
        LessonPanelStyle::setButtonLabel(m_copyButton, m_copied ? texts.copied : texts.copyExport);
    }
    const QString wholeName = LessonFieldText::line(m_key);
    const QString shownName = LessonFieldText::fitted(wholeName, nameFont, std::max(nameWidth, 0));
    QLabel* name = LessonPanelStyle::label(shownName, nameFont, LessonPanelStyle::primary(), line);
    name->setObjectName("envKey");
    if (shownName != wholeName || m_key.size() > LessonFieldText::shownLimit)
        name->setToolTip(LessonFieldText::toolTip(m_key));
    lineLayout->addWidget(name);
    lineLayout->addStretch(1);
    if (m_copyButton)
        lineLayout->addWidget(m_copyButton);
    m_layout->addWidget(line);

    if (!m_isSet) {
        QLabel* hint = LessonPanelStyle::label(texts.getKey + LessonTexts::consoleName(m_key, m_isKo),
                                               Fonts::system(10), LessonPanelStyle::secondary(), this);
        hint->setObjectName("keyHint");
        m_layout->addWidget(hint);
    }
}
