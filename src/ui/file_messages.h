#pragma once
#include <QString>

#include "core/file_io.h"

class QWidget;
class CShadowMemory;

// The reason of a file failure in Russian: our own text for the common
// causes, the system's text with its number for any other.
QString FileReasonText(const TFileStatus& status);

// After the ROM image was read (at start-up or restart): an error box naming
// the file and the reason when it could not be read. True when all was well.
bool ReportRomLoad(const CShadowMemory& shadowMemory);
