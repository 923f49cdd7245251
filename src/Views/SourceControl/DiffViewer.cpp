/*
 * Builds a toolbar, holding a unified or side-by-side picker and a files summary, above a stack
 * that shows either a message label or the DiffCanvas. setDiffText chooses how to get a document:
 * an empty text shows "No changes", a document DiffLoader already holds is shown as is, a text up
 * to readAtOnceLimit is read on the main thread, and a larger one is read on a worker that posts a
 * first page and then the whole. A shared generation counter, bumped by each new text, by showPart
 * and by the destructor, lets queued results of an older text be dropped. showMessage and
 * showLoading turn the stack to the label, and showDocument turns it to the canvas.
 */
#include "DiffViewer.h"
#include "SegmentButton.h"

#include "DiffCanvas.h"
#include "DiffLoader.h"
#include "Services/BackgroundWork.h"
#include "Style/Fonts.h"
#include "Views/Labels.h"

#include <QButtonGroup>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QStackedWidget>
#include <QThreadPool>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

namespace {

// Each segment is 110 wide, so the 220-wide picker holds exactly two.
QToolButton* segment(const QString& title, const QString& name, QWidget* parent) {
    return new SegmentButton(title, name, 110, parent);
}

} // namespace

DiffViewer::DiffViewer(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("diffViewer"));

    auto* toolbar = new QWidget(this);
    auto* bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(12, 6, 12, 6);
    bar->setSpacing(6);
    auto* picker = new QWidget(toolbar);
    picker->setObjectName(QStringLiteral("diffModePicker"));
    picker->setFixedWidth(220);
    auto* pickerLayout = new QHBoxLayout(picker);
    pickerLayout->setContentsMargins(0, 0, 0, 0);
    pickerLayout->setSpacing(0);
    m_unified = segment(diffViewModeTitle(DiffViewMode::unified), QStringLiteral("modeUnified"), picker);
    m_sideBySide =
        segment(diffViewModeTitle(DiffViewMode::sideBySide), QStringLiteral("modeSideBySide"), picker);
    m_unified->setChecked(true);
    auto* group = new QButtonGroup(picker);
    group->addButton(m_unified);
    group->addButton(m_sideBySide);
    group->setExclusive(true);
    pickerLayout->addWidget(m_unified);
    pickerLayout->addWidget(m_sideBySide);
    bar->addWidget(picker);
    bar->addStretch(1);
    m_summary = Labels::plain(QString(), toolbar);
    m_summary->setObjectName(QStringLiteral("diffSummary"));
    m_summary->setFont(Fonts::system(11));
    Labels::useSecondaryColour(m_summary);
    bar->addWidget(m_summary);

    auto* divider = new QFrame(this);
    divider->setFrameShape(QFrame::HLine);
    divider->setFrameShadow(QFrame::Plain);
    divider->setFixedHeight(1);

    m_stack = new QStackedWidget(this);
    m_message = Labels::plain(QString(), m_stack);
    m_message->setObjectName(QStringLiteral("diffMessage"));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setFont(Fonts::system(12));
    Labels::useSecondaryColour(m_message);
    m_canvas = new DiffCanvas(m_stack);
    m_stack->addWidget(m_message);
    m_stack->addWidget(m_canvas);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(divider);
    layout->addWidget(m_stack, 1);

    // Connected after the initial check, so that check does not call setMode; only the button
    // being turned on acts, since the other one also emits toggled(false).
    connect(m_unified, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            setMode(DiffViewMode::unified);
    });
    connect(m_sideBySide, &QToolButton::toggled, this, [this](bool on) {
        if (on)
            setMode(DiffViewMode::sideBySide);
    });
    showMessage(QStringLiteral("No changes"));
}

DiffViewer::~DiffViewer() {
    // Worker tasks and queued main-thread calls hold the counter, not the viewer, so after this
    // bump they see a different generation and stop.
    ++*m_generation;
}

void DiffViewer::setHunkAction(HunkAction action, const QString& label) {
    m_action = std::move(action);
    m_actionLabel = label;
    // An empty action hands the canvas no callback, so no hunk carries a button.
    if (!m_action) {
        m_canvas->setAction({}, label);
        return;
    }
    m_canvas->setAction(
        [this](int file, int hunk) {
            const DiffDocument* doc = m_canvas->document();
            if (!doc || !m_action)
                return;
            // A copy: the action may hand the viewer a new text, which drops this one.
            const DiffFile copy = doc->files[file];
            // Copied so that a call that reassigns m_action cannot destroy the function while it
            // is running.
            const HunkAction action = m_action;
            action(copy, hunk);
        },
        label);
}

void DiffViewer::setDiffText(const QByteArray& diff, bool keepScroll) {
    m_diff = diff;
    // Bumped before any branch, so a worker still reading an earlier text is dropped even when
    // this one is shown at once.
    const quint64 generation = ++*m_generation;
    if (diff.isEmpty()) {
        m_ready = true;
        m_canvas->setDocument(nullptr);
        m_summary->clear();
        showMessage(QStringLiteral("No changes"));
        return;
    }
    // Reuses a document DiffLoader already holds for these bytes instead of reading them again.
    if (auto doc = DiffLoader::documentFor(diff)) {
        showDocument(std::move(doc), keepScroll);
        return;
    }
    // For example a 200 KiB text (under 262144 bytes) is read here on the main thread, while a 300
    // KiB text goes to a worker.
    if (diff.size() <= readAtOnceLimit) {
        showDocument(DiffDocument::read(diff), keepScroll);
        return;
    }
    showLoading();
    QPointer<DiffViewer> self(this);
    // The shared counter is captured rather than this, so the worker can compare generations after
    // the viewer is gone.
    auto current = m_generation;
    DiffLoader::workers().start([self, current, generation, diff, keepScroll] {
        // A newer text or the application ending stops the read before it starts.
        if (current->load() != generation || BackgroundWork::ending())
            return;
        // The first page is shown once its lines are read, the rest when all are.
        DiffDocumentBuilder builder;
        builder.append(diff);
        builder.readLines(DiffLoader::firstPartLines);
        // With keepScroll no part is posted, so the old diff stays until the whole is read; when
        // the first page already holds every line, the finished document follows without a part.
        if (!keepScroll && builder.hasUnreadLine()) {
            BackgroundWork::toMainThread([self, current, generation, part = builder.snapshot()]() mutable {
                if (self && current->load() == generation)
                    self->takePart(std::move(part));
            });
        }
        // Checked again before the rest of the text is read, so a superseded read stops early.
        if (current->load() != generation || BackgroundWork::ending())
            return;
        auto doc = builder.finish();
        // self and the generation are checked again on the main thread, because the viewer may
        // have been destroyed or given a newer text while this call was queued.
        BackgroundWork::toMainThread([self, current, generation, doc = std::move(doc), keepScroll]() mutable {
            if (self && current->load() == generation)
                self->showDocument(std::move(doc), keepScroll);
        });
    });
}

void DiffViewer::showPart(std::shared_ptr<const DiffDocument> part) {
    ++*m_generation; // a read of an earlier text in flight is dropped
    // Keeps diffText equal to the bytes behind what is on screen.
    m_diff = part->bytes;
    takePart(std::move(part));
}

void DiffViewer::takePart(std::shared_ptr<const DiffDocument> part) {
    // Computed before showDocument turns the stack, so it is true when "Loading…" or a message was
    // showing.
    const bool first = !m_ready || m_stack->currentWidget() != m_canvas;
    showDocument(std::move(part), false);
    // The first page is painted now, before more parts queued behind this one.
    if (first)
        m_canvas->viewport()->repaint();
}

void DiffViewer::showDocument(std::shared_ptr<const DiffDocument> doc, bool keepScroll) {
    m_ready = true;
    // A raw document has no files summary.
    m_summary->setText(doc->showsRaw()
                           ? QString()
                           : DiffText::filesSummary(int(doc->files.size()), doc->added, doc->removed));
    m_canvas->setDocument(std::move(doc), keepScroll);
    m_stack->setCurrentWidget(m_canvas);
}

void DiffViewer::showMessage(const QString& text) {
    m_message->setText(text);
    m_stack->setCurrentWidget(m_message);
}

void DiffViewer::showNoDiff(const QString& reason) {
    // Clears the document and bumps the generation first, then the reason replaces "No changes".
    setDiffText({});
    showMessage(reason);
}

void DiffViewer::showLoading() {
    // Stays false until a document or an empty text arrives.
    m_ready = false;
    m_summary->clear();
    showMessage(QStringLiteral("Loading…"));
    // While git runs, the main thread has time for what a process's first page needs.
    QTimer::singleShot(0, m_canvas, [canvas = m_canvas] { canvas->prepareFirstPaint(); });
}

bool DiffViewer::isReady() const {
    return m_ready;
}

bool DiffViewer::isComplete() const {
    const DiffDocument* doc = m_canvas->document();
    // With no document (an empty text) it is complete as soon as it is ready.
    return m_ready && (!doc || doc->complete);
}

DiffViewMode DiffViewer::mode() const {
    return m_canvas->mode();
}

void DiffViewer::setMode(DiffViewMode mode) {
    m_canvas->setMode(mode);
    (mode == DiffViewMode::unified ? m_unified : m_sideBySide)->setChecked(true);
}

QString DiffViewer::filesSummary() const {
    // Read from the label, so it is empty while loading and for a raw document.
    return m_summary->text();
}
