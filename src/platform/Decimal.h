// Whole numbers as decimal text, whatever the process's locale says.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>

namespace platform {

inline std::string decimal(std::int64_t n) {
    char digits[24];
    return std::string(digits, std::to_chars(digits, digits + sizeof digits, n).ptr);
}

// `value` with `places` digits after the point.
inline std::string fixed(double value, int places) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, places).ptr;
    return std::string(digits, end);
}

}  // namespace platform
