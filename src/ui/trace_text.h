#pragma once
#include <QString>

#include "machine/debugger.h"

// The trace in the windows' language: "M1: выборка кода 3Eh (MVI A,05h)".
QString TracePurposeText(const TTraceRecord& r);
// A whole line: the columns, then the purpose.
QString TraceLineText(const TTraceRecord& r);
