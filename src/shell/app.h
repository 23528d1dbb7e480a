#pragma once
#include "core/machine.h"
#include "shell/forms.h"

// Creates the windows in their start-up order (main, settings, terminal,
// panel, keyboard, processor state, memory dump, about, help) and places them.
void CreateForms(CMachine& machine, TForms& forms);
// Destroys them, last made first.
void DestroyForms(TForms& forms);
// The data folder: "bin" in the working directory (any letter case), else
// the one installed with the program. Empty when there is none.
std::string ChooseDataFolder(const std::string& programDir);
