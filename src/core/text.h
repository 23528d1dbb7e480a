#pragma once
#include <string>
#include <string_view>

// Windows-1251 is the machine side's text (terminal rows, help pages, the
// screenshot file); UTF-8 is everything else. Conversion lives only here.
std::string Cp1251ToUtf8(std::string_view text);
// Characters without a Windows-1251 code become '?'.
std::string Utf8ToCp1251(std::string_view text);
