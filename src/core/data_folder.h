#pragma once
#include <string>

// The data folder "bin" of the working directory, its name matched without
// regard to letter case. Empty when the working directory has none.
std::string FindDataFolder(const std::string& workingDir = ".");
// A file of the data folder; empty when the folder or the file is missing
// (the file name is matched without regard to letter case as well).
std::string FindDataFile(const std::string& folder, const std::string& name);
