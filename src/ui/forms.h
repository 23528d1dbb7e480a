#pragma once
#include <string>

class TMainForm;
class TSetupForm;
class TTerminalForm;
class TPKUForm;
class TKeyboardForm;
class TCPUStateForm;
class TDumpForm;
class TAboutForm;
class THelpForm;
class TSplashForm;

// The program's windows, one of each. Every window gets this set at
// construction and reaches the others through it; a test builds its own set.
//
// Machine hooks: the main window fills RefreshWindows, ShowState, MemoryCleared,
// Beep, ModalMessage and ClearKeyboardBufferChecked; the terminal window fills
// CursorRestart; the panel window fills MessageChanged, LampsChanged and
// RepeatTimerChanged; the keyboard window fills KeyboardLamps, KeyboardReset
// and KeyboardKeys.
struct TForms {
    TMainForm* MainForm = nullptr;
    TSetupForm* SetupForm = nullptr;
    TTerminalForm* TerminalForm = nullptr;
    TPKUForm* PKUForm = nullptr;
    TKeyboardForm* KeyboardForm = nullptr;
    TCPUStateForm* CPUStateForm = nullptr;
    TDumpForm* DumpForm = nullptr;
    TAboutForm* AboutForm = nullptr;
    THelpForm* HelpForm = nullptr;
    TSplashForm* SplashForm = nullptr;

    // The data folder chosen at start-up (pictures, help pages); find files in
    // it with FindDataFile (core/data_folder.h).
    std::string DataFolder;
};
