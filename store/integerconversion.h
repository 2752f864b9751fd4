#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

// The one rule by which text becomes an integer anywhere in the program (values, sort keys, car IDs):
// leading spaces, an optional "+" or "-", then decimal digits within the 32-bit range, or a hex marker
// ("$", "x", "X", "0x", "0X") and at most eight significant hex digits taken as a 32-bit two's-complement
// value ("$FFFFFFFF" is -1). The whole text must be used up; otherwise there is no value.
std::optional<std::int32_t> ConvertInteger(std::string_view text);

inline std::int32_t ConvertIntegerOr(std::string_view text, std::int32_t fallback) {
    return ConvertInteger(text).value_or(fallback);
}
