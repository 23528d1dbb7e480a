#pragma once
#include <QString>

#include "machine/file_io.h"
#include "machine/state_file.h"

class QWidget;
class CRomFile;

// The reason of a file failure in Russian: our own text for the common
// causes, the system's text with its number for any other.
QString FileReasonText(const TFileStatus& status);

// Why a state file was refused, in Russian.
QString StateReasonText(const TStateCheck& check);

// After the ROM image was read (at start-up or restart): an error box naming
// the file and the reason when it could not be read. True when all was well.
bool ReportRomLoad(const CRomFile& romFile);
