/*
 * Builds the lesson side panel as one vertical column of sections: header, required keys, an
 * optional diagnosis, textbook range and tips. rebuild() deletes and recreates every section from
 * the lesson info, while the diagnosis holder is inserted or removed on its own at
 * m_diagnosisIndex whenever the runner's stderr or exit code changes, so the rest of the column is
 * not rebuilt for a run. Key marks come from m_envCache, which recheckEnv() refreshes and pushes
 * into the existing EnvRows in place. The URL opener, clipboard and environment source are
 * std::function members that the constructor sets to system defaults and the setters replace.
 */
#include "LearningModeSidePanel.h"

#include "EnvRow.h"
#include "EnvironmentCheck.h"
#include "Features/Runner/CodeRunner.h"
#include "LessonFieldText.h"
#include "LessonPanelStyle.h"
#include "LessonTexts.h"
#include "Style/Divider.h"
#include "Style/Fonts.h"
#include "Style/SystemColors.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QShowEvent>
#include <QToolButton>
#include <algorithm>

using namespace LessonPanelStyle;

namespace {

// Installs a margin-free vertical layout on `owner`, which then owns it.
QVBoxLayout* column(QWidget* owner, int spacing) {
    auto* layout = new QVBoxLayout(owner);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Made without a parent: the caller must add it to another layout, which then owns it.
QHBoxLayout* row(int spacing) {
    auto* layout = new QHBoxLayout;
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(spacing);
    return layout;
}

// Returns the same label so the call can wrap a label's construction inline.
QLabel* wrapping(QLabel* label) {
    label->setWordWrap(true);
    return label;
}

// The width inside the panel's padding, which its sections fill.
constexpr int contentWidth = LearningModeSidePanel::panelWidth - 2 * 12;

// Scales the colour's own alpha instead of replacing it: an alpha of 0.5 at opacity 0.15 becomes
// 0.075.
QColor withOpacity(QColor color, float opacity) {
    color.setAlphaF(color.alphaF() * opacity);
    return color;
}

// The wash behind the diagnosis's command, painted in the colours of the appearance it is
// shown in (a style sheet would fix the palette of the text inside it).
class HintBackdrop : public QWidget {
public:
    using QWidget::QWidget;

protected:
    // The colour is read from the widget's palette on every paint, so the wash changes with the
    // appearance without any rebuild.
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(Qt::NoPen);
        painter.setBrush(withOpacity(SystemColors::secondary(palette()), 0.15f));
        painter.drawRoundedRect(QRectF(rect()), 4, 4);
    }
};

} // namespace

// The column's fixed width and 12 px margins are what contentWidth (280 - 24 = 256 px) assumes for
// every fitted text.
LearningModeSidePanel::LearningModeSidePanel(const LessonInfo& lessonInfo, CodeRunner& runner,
                                             QWidget* parent)
    : QWidget(parent), m_lessonInfo(lessonInfo), m_runner(runner), m_layout(new QVBoxLayout(this)) {
    setObjectName("learningModeSidePanel");
    setFixedWidth(panelWidth);
    m_layout->setContentsMargins(12, 12, 12, 12);
    m_layout->setSpacing(14);

    // System defaults; each call site checks the function for emptiness, so a setter may also
    // clear one.
    m_urlOpener = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
    m_clipboard = [](const QString& text) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        clipboard->clear();
        clipboard->setText(text);
    };
    m_environment = [] { return QProcessEnvironment::systemEnvironment(); };

    // Either signal recomputes the diagnosis, and updateDiagnosis() leaves the widgets alone when
    // the result equals the one shown.
    connect(&m_runner, &CodeRunner::stderrBufferChanged, this, &LearningModeSidePanel::updateDiagnosis);
    connect(&m_runner, &CodeRunner::lastExitCodeChanged, this, &LearningModeSidePanel::updateDiagnosis);
    // Runs before any recheck, so the cache is still empty and every row starts unset until
    // showEvent() calls recheckEnv().
    rebuild();
}

void LearningModeSidePanel::setLessonInfo(const LessonInfo& lessonInfo) {
    // Equal lesson info keeps the current widgets instead of deleting and recreating them all.
    if (lessonInfo == m_lessonInfo)
        return;
    m_lessonInfo = lessonInfo;
    rebuild();
}

void LearningModeSidePanel::setUrlOpener(UrlOpener opener) {
    m_urlOpener = std::move(opener);
}

void LearningModeSidePanel::setClipboardWriter(ClipboardWriter writer) {
    m_clipboard = std::move(writer);
}

void LearningModeSidePanel::setEnvironmentSource(EnvironmentSource source) {
    m_environment = std::move(source);
}

bool LearningModeSidePanel::isKo() const {
    return LessonTexts::isKorean(m_lessonInfo.lang);
}

void LearningModeSidePanel::recheckEnv() {
    // The cache holds every required name, including any beyond maxKeyRows; duplicates collapse
    // into one hash key.
    m_envCache = EnvironmentCheck::check(m_lessonInfo.requiredEnv, m_environment());
    // Counts rechecks; the count is readable through refreshTick().
    ++m_refreshTick;
    // Rows are updated in place; EnvRow::setIsSet() rebuilds only a row whose state changed.
    for (EnvRow* envRow : std::as_const(m_rows))
        envRow->setIsSet(m_envCache.value(envRow->key(), false));
}

void LearningModeSidePanel::showEvent(QShowEvent* event) {
    // Only a show the application itself causes rechecks; spontaneous show events come from the
    // window system.
    if (!event->spontaneous())
        recheckEnv();
    QWidget::showEvent(event);
}

void LearningModeSidePanel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    // The same 0.04 wash that LessonPanelStyle's background computation assumes when it picks
    // readable colours; changing one needs the other.
    painter.fillRect(rect(), withOpacity(SystemColors::secondary(palette()), 0.04f));
}

void LearningModeSidePanel::copyText(const QString& text) {
    if (m_clipboard)
        m_clipboard(text);
}

void LearningModeSidePanel::rebuild() {
    // Deletes every section, the diagnosis holder included, so the pointers into them are dropped
    // right after.
    while (QLayoutItem* item = m_layout->takeAt(0)) {
        delete item->widget();
        delete item;
    }
    m_rows.clear();
    m_diagnosisHolder = nullptr;
    // Clearing the stored diagnosis makes the updateDiagnosis() call at the end see a change and
    // put the holder back into the fresh column.
    m_diagnosis.reset();

    m_layout->addWidget(buildHeader());
    m_layout->addWidget(Divider::line(this));
    m_layout->addWidget(buildRequiresSection());
    // After header, divider and requires section this is 3, so the holder goes between the
    // requires section and the region section's divider.
    m_diagnosisIndex = m_layout->count();
    m_layout->addWidget(Divider::line(this));
    m_layout->addWidget(buildRegionSection());
    m_layout->addWidget(Divider::line(this));
    m_layout->addWidget(buildTipsSection());
    m_layout->addStretch(1);
    updateDiagnosis();
}

void LearningModeSidePanel::updateDiagnosis() {
    std::optional<Diagnosis> diagnosis =
        RunDiagnosis::diagnoseRun(m_runner.stderrBuffer(), m_runner.lastExitCode(), isKo());
    if (diagnosis == m_diagnosis)
        return;
    m_diagnosis = std::move(diagnosis);
    // Deleting the holder also drops it from m_layout; with no diagnosis the column simply closes
    // up.
    delete m_diagnosisHolder;
    m_diagnosisHolder = nullptr;
    if (!m_diagnosis)
        return;
    m_diagnosisHolder = new QWidget(this);
    m_diagnosisHolder->setObjectName("diagnosis");
    // The holder's own spacing matches the column's 14 px, so its divider sits as far from its
    // neighbours as the column's other dividers.
    QVBoxLayout* layout = column(m_diagnosisHolder, m_layout->spacing());
    layout->addWidget(Divider::line(m_diagnosisHolder));
    layout->addWidget(buildDiagnosisSection(*m_diagnosis));
    // Inserting at the saved index keeps the diagnosis in place whatever order the signals arrive
    // in.
    m_layout->insertWidget(m_diagnosisIndex, m_diagnosisHolder);
    // A layout shows a widget added to a visible parent only later, from the event loop;
    // the diagnosis belongs on screen together with the status that caused it.
    if (isVisible())
        m_diagnosisHolder->show();
}

QWidget* LearningModeSidePanel::buildHeader() {
    const auto& texts = LessonTexts::panelTexts(isKo());
    const Tint accent = accentText();
    auto* header = new QWidget(this);
    QVBoxLayout* layout = column(header, 4);

    QHBoxLayout* label = row(4);
    label->addWidget(symbol("graduationcap.fill", 12, accentSymbol(), header));
    QLabel* mode =
        LessonPanelStyle::label(texts.headerLabel, Fonts::system(12, QFont::DemiBold), accent, header);
    mode->setObjectName("headerLabel");
    label->addWidget(mode);
    label->addStretch(1);
    layout->addLayout(label);

    // The title from the link is fitted to the two lines it may take before any label lays it
    // out; the tooltip gives more of a title cut short.
    const QString& field = m_lessonInfo.title.value_or(m_lessonInfo.slug);
    const QFont titleFont = Fonts::system(13, QFont::DemiBold);
    // The field is first cut to shownLimit characters, so fitting never lays out an arbitrarily
    // long title.
    const QString wholeTitle = LessonFieldText::line(field);
    // Fitted to two lines of the 256 px content width; the rest is elided on the second line.
    const QString shownTitle = LessonFieldText::fitted(wholeTitle, titleFont, contentWidth, 2);
    QLabel* title =
        wrapping(LessonPanelStyle::label(shownTitle, titleFont, LessonPanelStyle::primary(), header));
    title->setObjectName("lessonTitle");
    // Caps the label at two lines even if word wrapping at its real width would take more.
    title->setMaximumHeight(2 * title->fontMetrics().lineSpacing());
    // A field over shownLimit was cut by line() itself, so the tooltip is needed even when fitting
    // kept the whole bounded text.
    if (shownTitle != wholeTitle || field.size() > LessonFieldText::shownLimit)
        title->setToolTip(LessonFieldText::toolTip(field));
    layout->addWidget(title);

    // The link button appears only when the lesson info yields a URL.
    if (const std::optional<QUrl> url = m_lessonInfo.lessonURL()) {
        QToolButton* link = plainButton(texts.openLesson, "arrow.up.right.square", 11, accent, header);
        link->setObjectName("openLessonLink");
        // The tooltip shows the encoded URL, still bounded by toolTipLimit.
        link->setToolTip(LessonFieldText::toolTip(QString::fromUtf8(url->toEncoded())));
        // The opener is read at click time, so one set after the panel is built still takes
        // effect.
        connect(link, &QToolButton::clicked, this, [this, address = *url] {
            if (m_urlOpener)
                m_urlOpener(address);
        });
        layout->addWidget(link, 0, Qt::AlignLeft);
    }
    return header;
}

QWidget* LearningModeSidePanel::buildRequiresSection() {
    const bool ko = isKo();
    const auto& texts = LessonTexts::panelTexts(ko);
    const Tint faint = LessonPanelStyle::secondary();
    auto* section = new QWidget(this);
    section->setObjectName("requiresSection");
    QVBoxLayout* layout = column(section, 8);
    layout->addWidget(heading(texts.keyHeading, faint, section));

    if (m_lessonInfo.requiredEnv.isEmpty()) {
        QLabel* none =
            wrapping(LessonPanelStyle::label(texts.noKeysNeeded, Fonts::system(11), faint, section));
        none->setObjectName("noKeysNeeded");
        layout->addWidget(none);
        return section;
    }
    // Duplicates are removed here only for display: each name gets at most one row.
    QStringList names = m_lessonInfo.requiredEnv;
    names.removeDuplicates();
    // Ten distinct names, for example, give 8 rows and a "more" label counting 2.
    const qsizetype shown = std::min<qsizetype>(names.size(), maxKeyRows);
    for (qsizetype i = 0; i < shown; ++i) {
        const QString& name = names[i];
        // Copying goes through copyText(), so the panel's current clipboard writer is used at
        // press time, not the one present when the row was built.
        auto* envRow = new EnvRow(
            name, m_envCache.value(name, false), ko, contentWidth,
            [this](const QString& text) { copyText(text); }, section);
        m_rows << envRow;
        layout->addWidget(envRow);
    }
    if (names.size() > shown) {
        QLabel* more = LessonPanelStyle::label(texts.moreKeys.arg(names.size() - shown), Fonts::system(11),
                                               faint, section);
        more->setObjectName("moreKeys");
        layout->addWidget(more);
    }
    // Shown only when keys are required; it refreshes the cache and the rows' marks.
    QToolButton* recheck = plainButton(texts.recheck, "arrow.clockwise", 10, faint, section);
    recheck->setObjectName("recheckButton");
    connect(recheck, &QToolButton::clicked, this, &LearningModeSidePanel::recheckEnv);
    layout->addWidget(recheck, 0, Qt::AlignLeft);
    return section;
}

QWidget* LearningModeSidePanel::buildDiagnosisSection(const Diagnosis& diagnosis) {
    const auto& texts = LessonTexts::panelTexts(isKo());
    const Tint faint = LessonPanelStyle::secondary();
    auto* section = new QWidget(this);
    QVBoxLayout* layout = column(section, 6);
    layout->addWidget(heading(texts.diagnosisHeading, namedText(SystemColor::orange), section));

    QHBoxLayout* titleRow = row(6);
    titleRow->addWidget(
        symbol("exclamationmark.triangle.fill", 11, namedSymbol(SystemColor::orange), section));
    QLabel* title = LessonPanelStyle::label(diagnosis.title, Fonts::system(12, QFont::DemiBold),
                                            LessonPanelStyle::primary(), section);
    title->setObjectName("diagnosisTitle");
    titleRow->addWidget(title);
    titleRow->addStretch(1);
    layout->addLayout(titleRow);

    // The module name in an explanation or hint comes from the program's output: it is bounded
    // and fitted before layout like a link's fields.
    constexpr int explanationLines = 8;
    const QFont explanationFont = Fonts::system(11);
    // Up to 8 lines of the 256 px width, after the explanation is bounded by line().
    QLabel* explanation = wrapping(
        LessonPanelStyle::label(LessonFieldText::fitted(LessonFieldText::line(diagnosis.explanation),
                                                        explanationFont, contentWidth, explanationLines),
                                explanationFont, faint, section));
    explanation->setObjectName("diagnosisExplanation");
    layout->addWidget(explanation);

    // A diagnosis without a hint has no command row or copy button.
    if (diagnosis.hint) {
        QHBoxLayout* hintRow = row(6);
        QToolButton* copy = plainButton(QString(), "doc.on.doc", 10, accentSymbol(), section);
        copy->setObjectName("copyHintButton");
        // The button copies the whole hint, not the bounded or elided text shown.
        connect(copy, &QToolButton::clicked, this, [this, text = *diagnosis.hint] { copyText(text); });
        constexpr int hintPadding = 6;
        const QFont hintFont = Fonts::monospaced(11);
        const QString wholeHint = LessonFieldText::line(*diagnosis.hint);
        // The label's room: 256 px less the backdrop's two 6 px paddings, the row spacing and the
        // copy button's width; clamped at 0 below.
        const int hintWidth = contentWidth - 2 * hintPadding - hintRow->spacing() - copy->sizeHint().width();
        const QString shownHint = LessonFieldText::fitted(wholeHint, hintFont, std::max(hintWidth, 0));
        QLabel* hint = LessonPanelStyle::label(shownHint, hintFont, LessonPanelStyle::primary(), section);
        hint->setObjectName("diagnosisHint");
        if (shownHint != wholeHint || diagnosis.hint->size() > LessonFieldText::shownLimit)
            hint->setToolTip(LessonFieldText::toolTip(*diagnosis.hint));
        auto* backdrop = new HintBackdrop(section);
        auto* inside = new QHBoxLayout(backdrop);
        inside->setContentsMargins(hintPadding, 3, hintPadding, 3);
        // The label was created under the section and is moved into the backdrop so the wash is
        // painted behind it.
        hint->setParent(backdrop);
        inside->addWidget(hint);
        hintRow->addWidget(backdrop);
        hintRow->addWidget(copy);
        hintRow->addStretch(1);
        layout->addLayout(hintRow);
    }
    return section;
}

QWidget* LearningModeSidePanel::buildRegionSection() {
    const bool ko = isKo();
    const auto& texts = LessonTexts::panelTexts(ko);
    const Tint faint = LessonPanelStyle::secondary();
    auto* section = new QWidget(this);
    QVBoxLayout* layout = column(section, 4);
    layout->addWidget(heading(texts.textbookHeading, faint, section));
    QHBoxLayout* rangeRow = row(6);
    rangeRow->addWidget(symbol("book", 11, accentSymbol(), section));
    QLabel* range =
        LessonPanelStyle::label(LessonTexts::regionText(m_lessonInfo.regionStart, m_lessonInfo.regionEnd, ko),
                                Fonts::monospaced(11), LessonPanelStyle::primary(), section);
    range->setObjectName("regionRange");
    rangeRow->addWidget(range);
    rangeRow->addStretch(1);
    layout->addLayout(rangeRow);
    layout->addWidget(
        wrapping(LessonPanelStyle::label(texts.textbookNote, Fonts::system(10), faint, section)));
    return section;
}

QWidget* LearningModeSidePanel::buildTipsSection() {
    const auto& texts = LessonTexts::panelTexts(isKo());
    const Tint faint = LessonPanelStyle::secondary();
    auto* section = new QWidget(this);
    QVBoxLayout* layout = column(section, 4);
    layout->addWidget(heading(texts.tipsHeading, faint, section));
    // One wrapping label per tip, in the order the texts give them.
    for (const QString& tip : texts.tips)
        layout->addWidget(wrapping(LessonPanelStyle::label(tip, Fonts::system(11), faint, section)));
    return section;
}
