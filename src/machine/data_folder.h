#pragma once
#include <string>

// The data folder "bin" of the working directory, its name matched without
// regard to letter case. Empty when the working directory has none.
std::string FindDataFolder(const std::string& workingDir = ".");
// A file of the data folder; empty when the folder or the file is missing
// (the file name is matched without regard to letter case as well).
std::string FindDataFile(const std::string& folder, const std::string& name);
// The data folder both programs use: the working directory's "bin" when it
// holds ZORVAN.rom, else "bin" beside the program, else
// "../share/zorvan/bin" from the program. When none holds the ROM image, the
// first of them that exists (empty when none does).
std::string ChooseDataFolder(const std::string& programDir, const std::string& workingDir = ".");
// The folder of the running program; empty when the system does not tell.
std::string ProgramFolder();
