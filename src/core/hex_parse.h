#pragma once
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

// The one grammar for a hexadecimal number typed by a user, in every field and
// option: spaces round it, an optional 0x prefix or h suffix (not both), one or
// more hex digits in either case, leading zeros allowed.
// Empty when the text is not such a number or its value exceeds max.
std::optional<unsigned> ParseHexNumber(std::string_view text, unsigned max);
inline std::optional<uint16_t> ParseHexAddress(std::string_view text)
{
    const auto v = ParseHexNumber(text, 0xFFFF);
    return v ? std::optional<uint16_t>(uint16_t(*v)) : std::nullopt;
}
// "2000,2047", "2000-2047", "2000 2047": the first and last address of a range,
// the first no greater than the last.
std::optional<std::pair<uint16_t, uint16_t>> ParseHexRange(std::string_view text);
// The two parts of a range as ParseHexRange reads them: split at the first
// comma or dash, else at the first blank; none without a separator.
std::optional<std::pair<std::string_view, std::string_view>> SplitHexRange(std::string_view text);
