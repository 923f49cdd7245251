#pragma once

#include "App/MenuCommands.h"

#include <QMainWindow>
#include <functional>

class AppState;
class MainMenu;
class QDialog;
class WorkbenchView;

// The main window ("main", titled "KelvoStudio"): the menu bar, the workbench, the clone
// sheet and the notices of failed actions. Closing it quits; closing and quitting first ask
// about modified documents ("Save", "Don't Save", "Cancel"); Cancel keeps everything as it was.
class MainWindow : public QMainWindow {
    Q_OBJECT
public:
    // Empty `quit` and `edit` services are filled in by the window itself.
    MainWindow(AppState& state, MenuServices services, QWidget* parent = nullptr);
    ~MainWindow() override;

    WorkbenchView* workbench() const { return m_workbench; }
    MainMenu* mainMenu() const { return m_menu; }
    QDialog* cloneSheet() const { return m_cloneSheet; }

    // The Quit command: asks about modified documents, then quits unless cancelled.
    void requestQuit();
    // Quits without asking (the system asked us to end).
    void quitWithoutAsking();
    // What quitting does; tests replace it. The default ends the application's event loop.
    void setQuitHandler(std::function<void()> quit) { m_quit = std::move(quit); }

    // Shows the window again after it was closed, and brings it to the front.
    void present();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    void syncCloneSheet();

    AppState& m_state;
    WorkbenchView* m_workbench = nullptr;
    MainMenu* m_menu = nullptr;
    QDialog* m_cloneSheet = nullptr;
    std::function<void()> m_quit;
    bool m_quitting = false;
};
