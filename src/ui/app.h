#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "machine/data_folder.h"
#include "machine/history.h"
#include "machine/machine.h"
#include "ui/ui_state.h"

class QTranslator;
class QWidget;
class TAboutForm;
class TCPUStateForm;
class TDebuggerForm;
class TDumpFiles;
class TDumpForm;
class TPaste;
class TProgramFiles;
class THelpForm;
class THistoryBar;
class THostKeyboard;
class TKeyboardForm;
class TMainForm;
class TPKUForm;
class TRunLoop;
class TSetupForm;
class TSourceForm;
class TSplashForm;
class TStateFiles;
class TTerminalForm;
class TWindowArrangement;

// The program's windows around one machine, one of each, and what they
// share. Made in their start-up order (main, settings, terminal, panel,
// keyboard, processor state, memory dump, debugger, program, about, help) and placed; the
// splash window, when there is one, goes once the last is made. Destroyed
// last made first.
class TApp {
public:
    TApp(CMachine& machine, const std::string& dataFolder, TSplashForm* splash = nullptr);
    ~TApp();
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    // What the windows share, made first and gone last.
    std::unique_ptr<TUiState> UiState;
    std::unique_ptr<THostKeyboard> HostKeys;
    std::unique_ptr<TWindowArrangement> Arrangement;
    std::unique_ptr<TRunLoop> RunLoop;
    std::unique_ptr<TDumpFiles> DumpFiles;
    std::unique_ptr<TProgramFiles> ProgramFiles;
    std::unique_ptr<TPaste> Paste;
    std::unique_ptr<TStateFiles> StateFiles;
    // The machine's past, kept while the debugger is shown.
    std::unique_ptr<CHistory> History;

    // One window: its item in "Показать" (none for the main window and the
    // dialogs), the window, and its part of a refresh of the machine windows.
    struct TWindowEntry {
        std::optional<TUiState::TWindow> Window;
        std::unique_ptr<QWidget> Form;
        std::function<void()> Refresh;   // empty: none
        bool Binds = false;              // moves with the main window while bound
        bool FitsWidth = false;          // the main window's width follows it
    };
    // Every window in the order made; torn down last made first. The typed
    // pointers below name them.
    std::vector<TWindowEntry> Windows;

    TMainForm* MainForm = nullptr;
    TSetupForm* SetupForm = nullptr;
    TTerminalForm* TerminalForm = nullptr;
    TPKUForm* PKUForm = nullptr;
    TKeyboardForm* KeyboardForm = nullptr;
    TCPUStateForm* CPUStateForm = nullptr;
    TDumpForm* DumpForm = nullptr;
    TDebuggerForm* DebuggerForm = nullptr;
    THistoryBar* HistoryBar = nullptr;     // the debugger's way back, in its window
    TSourceForm* SourceForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    THelpForm* HelpForm = nullptr;
    TSplashForm* SplashForm = nullptr;

private:
    // Takes a window made into the list; returns it.
    template <class TForm> TForm* Add(TForm* form, TWindowEntry entry = {})
    {
        entry.Form.reset(form);
        Windows.push_back(std::move(entry));
        return form;
    }
    CMachine& M;
    CListeners Listeners;   // the windows' listeners to the machine's events
    void ListenToTheMachine();
    // The windows and the shared settings after a state was loaded.
    void FollowLoadedState();
    void Wire();
};

// Qt's own Russian texts for its dialogs and standard buttons: qtbase_ru.qm
// from Qt's translations folder, installed in the application. Returns the
// translator (owned by the application), or nullptr when the file is absent.
QTranslator* InstallQtTranslation();

// The entry routine after the application object exists: the splash window,
// the ROM image test (an error box and the end when it is missing), the
// windows, the event loop. Returns the exit code: 0 once the main window is
// closed.
int RunEmulator(const std::string& programDir);
