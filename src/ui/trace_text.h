#pragma once
#include <QString>

#include "machine/debugger.h"

// The trace in the windows' language: "M1: выборка кода 3Eh (MVI A,05h)";
// with the program's names, "(JNZ LOOP)".
QString TracePurposeText(const TTraceRecord& r, const CProgramSymbols* names = nullptr);
// A whole line: the columns (with names, the address's place "LOOP+2" after it), then the purpose.
QString TraceLineText(const TTraceRecord& r, const CProgramSymbols* names = nullptr);
