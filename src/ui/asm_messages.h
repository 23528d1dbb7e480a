#pragma once
#include <QString>

#include "asm/assembler.h"

// An assembler error in the windows' words: "строка 3, позиция 8: имя не определено".
QString AsmErrorLine(const TAsmError& error);
