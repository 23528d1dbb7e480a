#pragma once
#include <QString>
#include <cstdint>
#include <optional>

class CProgramSymbols;

// A field that takes an address as a hexadecimal number or as a name of the
// program loaded ("LOOP"), up to max (FFh for a port).
std::optional<uint16_t> LabelFieldValue(const CProgramSymbols& names, const QString& text, unsigned max = 0xFFFF);
// Why a field's text was refused: "Адрес — шестнадцатеричное число от 0 до
// FFFF или метка программы: «XYZ»." (what: "Адрес", "Начало диапазона"...).
QString LabelFieldRefusal(const QString& what, const QString& text, unsigned max = 0xFFFF);
// The characters such a field takes: a long label and its offset.
constexpr int LabelFieldLength = 40;
