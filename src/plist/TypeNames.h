// Type names as spelled ("string", or "INTEGER" from a file), numbered once per process so that
// an entry holds a number; 0 is the empty name. The numbers of the usual names are fixed below.
// Single-threaded, like the whole library. Internal to the library.
#pragma once

#include <cstdint>
#include <string_view>

namespace plistdetail {

enum KnownType : std::uint32_t {
    kNoType = 0,
    kString = 1,
    kInteger = 2,
    kReal = 3,
    kDate = 4,
    kBoolean = 5,
    kData = 6,
    kDict = 7,
    kArray = 8,
    kDouble = 9,
};

std::uint32_t internType(std::string_view spelling);
std::string_view typeName(std::uint32_t id);

// The types with an element layout of their own, whatever the letter case of their name; every
// other type is a scalar element named as the type is spelled.
enum class ElementKind : std::uint8_t { Scalar, Boolean, Data, Dict, Array };
ElementKind kindOf(std::uint32_t id);

}  // namespace plistdetail
