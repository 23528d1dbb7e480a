#pragma once
#include "core/machine.h"
#include "ui/forms.h"

// Creates the windows in their start-up order (main, settings, terminal,
// panel, keyboard, processor state, memory dump, about, help) and places them.
void CreateForms(CMachine& machine, TForms& forms);
// Destroys them, last made first.
void DestroyForms(TForms& forms);
// The data folder: "bin" in the working directory (any letter case), else
// the one installed with the program. Empty when there is none.
std::string ChooseDataFolder(const std::string& programDir);

// Qt's own Russian texts for its dialogs and standard buttons: qtbase_ru.qm
// from Qt's translations folder, installed in the application. Returns the
// translator (owned by the application), or nullptr when the file is absent.
class QTranslator;
QTranslator* InstallQtTranslation();

// The entry routine after the application object exists: the splash window,
// the ROM image test (an error box and the end when it is missing), the
// windows, the event loop. Returns the exit code, 0.
int RunEmulator(const std::string& programDir);
