/*
 * Hosts the workbench and menu bar, fills in default quit and edit services, and sends both the
 * Quit command and window closing through the unsaved-changes prompt before calling the quit
 * handler. m_quitting records that the prompt was already answered, so a close event raised while
 * quitting is accepted at once. The clone sheet is created and retired to mirror the state's
 * showCloneDialog flag.
 */
#include "MainWindow.h"

#include "App/AppState.h"
#include "App/UnsavedChangesPrompt.h"
#include "Views/FocusedTextEditing.h"
#include "Views/MainMenu.h"
#include "Views/Notices/NoticePresenter.h"
#include "Views/WidgetLifetime.h"
#include "Views/WorkbenchPieces.h"
#include "Views/WorkbenchView.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QMenuBar>
#include <QVBoxLayout>

MainWindow::MainWindow(AppState& state, MenuServices services, QWidget* parent)
    : QMainWindow(parent), m_state(state), m_quit([] { QCoreApplication::quit(); }) {
    setObjectName(QStringLiteral("main"));
    setWindowTitle(QStringLiteral("KelvoStudio"));

    // The defaults must be in place before services reaches the workbench and the menu below.
    if (!services.quit)
        services.quit = [this] { requestQuit(); };
    if (!services.edit)
        services.edit = [](EditAction action) { FocusedTextEditing::perform(action); };

    m_workbench = new WorkbenchView(m_state, services, this);
    setCentralWidget(m_workbench);
    m_menu = new MainMenu(menuBar(), m_state, services);
    resize(1200, 800);

    new NoticePresenter(this);
    connect(&m_state, &AppState::showCloneDialogChanged, this, [this] { syncCloneSheet(); });
    syncCloneSheet();
}

MainWindow::~MainWindow() = default;

void MainWindow::requestQuit() {
    if (!UnsavedChangesPrompt::confirm(m_state, m_state.documents()))
        return;
    quitWithoutAsking();
}

void MainWindow::quitWithoutAsking() {
    // Set before the handler runs, so a closeEvent that arrives during shutdown does not ask
    // again.
    m_quitting = true;
    if (m_quit)
        m_quit();
}

void MainWindow::present() {
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

void MainWindow::closeEvent(QCloseEvent* event) {
    // Quitting has asked already (or was told not to).
    if (m_quitting) {
        event->accept();
        return;
    }
    // Closing the main window quits, after the same questions as Quit: no dock brings a
    // windowless application back here, and a hidden one would keep its programs running.
    if (!UnsavedChangesPrompt::confirm(m_state, m_state.documents())) {
        event->ignore();
        return;
    }
    event->accept();
    quitWithoutAsking();
}

void MainWindow::syncCloneSheet() {
    // Both branches test the flag and the pointer, so a signal that leaves the flag unchanged does
    // nothing.
    if (m_state.showCloneDialog() && !m_cloneSheet) {
        auto* sheet = new QDialog(this, Qt::Sheet);
        sheet->setObjectName(QStringLiteral("cloneSheet"));
        sheet->setWindowTitle(QStringLiteral("Clone Repository"));
        sheet->setWindowModality(Qt::WindowModal);
        BoolBinding isPresented{[this] { return m_state.showCloneDialog(); },
                                [this](bool shown) { m_state.setShowCloneDialog(shown); }};
        auto* layout = new QVBoxLayout(sheet);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->addWidget(WorkbenchPieces::makeCloneDialog(isPresented, m_state.git(), sheet));
        // Escape or the window's close button dismiss the sheet: the flag follows.
        connect(sheet, &QDialog::finished, this, [this, sheet] {
            // The check ignores a finished signal from a sheet already retired, so it cannot clear
            // the flag on behalf of a newer sheet.
            if (sheet == m_cloneSheet)
                m_state.setShowCloneDialog(false);
        });
        m_cloneSheet = sheet;
        sheet->show();
    } else if (!m_state.showCloneDialog() && m_cloneSheet) {
        QDialog* sheet = m_cloneSheet;
        // Clearing the pointer first means any finished signal this sheet still emits no longer
        // matches m_cloneSheet.
        m_cloneSheet = nullptr;
        sheet->hide();
        QWidget* w = sheet;
        retireWidget(w);
    }
}
