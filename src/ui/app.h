#pragma once
#include <string>

#include "machine/data_folder.h"
#include "machine/machine.h"

class QTranslator;
class TAboutForm;
class TCPUStateForm;
class TDebuggerForm;
class TDumpFiles;
class TDumpForm;
class TPaste;
class TProgramFiles;
class THelpForm;
class THostKeyboard;
class TKeyboardForm;
class TMainForm;
class TPKUForm;
class TRunLoop;
class TSetupForm;
class TSplashForm;
class TTerminalForm;
class TUiState;
class TWindowArrangement;

// The program's windows around one machine, one of each, and what they
// share. Made in their start-up order (main, settings, terminal, panel,
// keyboard, processor state, memory dump, debugger, about, help) and placed; the
// splash window, when there is one, goes once the last is made. Destroyed
// last made first.
class TApp {
public:
    TApp(CMachine& machine, const std::string& dataFolder, TSplashForm* splash = nullptr);
    ~TApp();
    TApp(const TApp&) = delete;
    TApp& operator=(const TApp&) = delete;

    TUiState* UiState = nullptr;
    THostKeyboard* HostKeys = nullptr;
    TWindowArrangement* Arrangement = nullptr;
    TRunLoop* RunLoop = nullptr;
    TDumpFiles* DumpFiles = nullptr;
    TProgramFiles* ProgramFiles = nullptr;
    TPaste* Paste = nullptr;

    TMainForm* MainForm = nullptr;
    TSetupForm* SetupForm = nullptr;
    TTerminalForm* TerminalForm = nullptr;
    TPKUForm* PKUForm = nullptr;
    TKeyboardForm* KeyboardForm = nullptr;
    TCPUStateForm* CPUStateForm = nullptr;
    TDumpForm* DumpForm = nullptr;
    TDebuggerForm* DebuggerForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    THelpForm* HelpForm = nullptr;
    TSplashForm* SplashForm = nullptr;

private:
    CMachine& M;
    CListeners Listeners;   // the windows' listeners to the machine's events
    void ListenToTheMachine();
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
