// Whole numbers as decimal text, whatever the process's locale says.
#pragma once

#include <charconv>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

// Written into `digits`, for loops that name many entries without allocating.
template <class Integer>
std::string_view decimal(Integer n, char (&digits)[24]) {
    return {digits, static_cast<std::size_t>(std::to_chars(digits, digits + sizeof digits, n).ptr - digits)};
}

inline std::string decimal(std::int64_t n) {
    char digits[24];
    return std::string(decimal(n, digits));
}

// `value` with `places` digits after the point.
inline std::string fixed(double value, int places) {
    char digits[64];
    const auto end = std::to_chars(digits, digits + sizeof digits, value, std::chars_format::fixed, places).ptr;
    return std::string(digits, end);
}

}  // namespace platform
