// The element kinds of the property-list format, in one table: each row gives a type name as
// the node stores it, the XML element that carries it, and its kind. The type names, the
// container test, the reader's handlers and the writer's layouts all come from this table.
// Internal to the library.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace plistdetail {

// How an element is read and written. Every type name outside the table (a name a file made
// up, or "INTEGER" for "integer") is a Scalar element named as the type is spelled.
enum class ElementKind : std::uint8_t {
    Scalar,   // <T>text</T> on one line, or running over the next lines
    Boolean,  // <true/> or <false/>: the tag is the value text
    Data,     // its text runs over lines without line breaks, written on three lines
    Dict,     // a child node with keys
    Array,    // a child node with index keys
    Date,     // <date>text</date>, written in whole seconds
    Uid,      // a reference of a keyed archive: its number as text, in XML a dictionary
};

// What a value is, for the library's callers: they ask for a kind, not a type name's text.
// Other: a type name outside the table.
enum class ValueKind : std::uint8_t { Other, String, Integer, Real, Boolean, Date, Data, Dict, Array, Uid };

struct ElementRow {
    std::string_view name;  // the type name as stored
    std::string_view tag;   // the element name in the file
    ElementKind kind;
    ValueKind value;
};

// The two boolean rows share their type name; every other name has one row.
inline constexpr ElementRow kElements[] = {
    {"string", "string", ElementKind::Scalar, ValueKind::String},
    {"integer", "integer", ElementKind::Scalar, ValueKind::Integer},
    {"real", "real", ElementKind::Scalar, ValueKind::Real},
    {"date", "date", ElementKind::Date, ValueKind::Date},
    {"boolean", "true", ElementKind::Boolean, ValueKind::Boolean},
    {"boolean", "false", ElementKind::Boolean, ValueKind::Boolean},
    {"data", "data", ElementKind::Data, ValueKind::Data},
    {"dict", "dict", ElementKind::Dict, ValueKind::Dict},
    {"array", "array", ElementKind::Array, ValueKind::Array},
    {"double", "double", ElementKind::Scalar, ValueKind::Real},
    // After "dict": a dictionary element read from XML is a dictionary.
    {"uid", "dict", ElementKind::Uid, ValueKind::Uid},
};

constexpr bool isContainer(ElementKind kind) { return kind == ElementKind::Dict || kind == ElementKind::Array; }
// The kind of a type name as stored, ignoring letter case.
ElementKind kindOfName(std::string_view typeName);
ValueKind valueKindOfName(std::string_view typeName);
// Dictionaries and arrays are child nodes; every other type is a scalar held as text.
inline bool isContainer(std::string_view typeName) { return isContainer(kindOfName(typeName)); }

// The row whose element name is tag, ignoring letter case; null for any other element.
const ElementRow* elementByTag(std::string_view tag);
// The element name of a kind's first row: "dict", "array", "data".
constexpr std::string_view tagOf(ElementKind kind) {
    for (const ElementRow& row : kElements) {
        if (row.kind == kind) return row.tag;
    }
    return {};
}
// The tag of the boolean row whose tag is the value text (ignoring case), else of the last
// boolean row: any text but "true" is false.
std::string_view booleanTag(std::string_view valueText);

// Type names as spelled, numbered once per process so that an entry holds a number: 0 is the
// empty name, then the table's names in table order, then every other spelling as it is met.
// Single-threaded, like the whole library.
using TypeId = std::uint32_t;
inline constexpr TypeId kNoType = 0;

// The number of a name spelled exactly as in the table; kNoType for any other spelling.
constexpr TypeId knownTypeId(std::string_view name) {
    TypeId id = kNoType;
    for (std::size_t i = 0; i < std::size(kElements); ++i) {
        bool first = true;
        for (std::size_t j = 0; j < i; ++j) first = first && kElements[j].name != kElements[i].name;
        if (!first) continue;
        ++id;
        if (kElements[i].name == name) return id;
    }
    return kNoType;
}
inline constexpr TypeId kStringType = knownTypeId("string");
inline constexpr TypeId kIntegerType = knownTypeId("integer");
inline constexpr TypeId kRealType = knownTypeId("real");
inline constexpr TypeId kDateType = knownTypeId("date");
inline constexpr TypeId kDataType = knownTypeId("data");
inline constexpr TypeId kDictType = knownTypeId("dict");
inline constexpr TypeId kArrayType = knownTypeId("array");
inline constexpr TypeId kBooleanType = knownTypeId("boolean");
inline constexpr TypeId kUidType = knownTypeId("uid");
// The one key of the dictionary the XML form shows a UID as.
inline constexpr std::string_view kUidKey = "CF$UID";

TypeId internType(std::string_view spelling);

namespace known {
// The table's names by their numbers, worked out at compile time: the writer asks for the name
// and the kind of every entry.
struct Type {
    std::string_view name;
    ElementKind kind = ElementKind::Scalar;
};
inline constexpr std::size_t kCount = [] {
    std::size_t n = 1;
    for (const ElementRow& row : kElements) n = knownTypeId(row.name) >= n ? knownTypeId(row.name) + 1 : n;
    return n;
}();
inline constexpr auto kTypes = [] {
    std::array<Type, kCount> types{};
    for (const ElementRow& row : kElements) types[knownTypeId(row.name)] = {row.name, row.kind};
    return types;
}();
std::string_view otherName(TypeId id);
ElementKind otherKind(TypeId id);
}  // namespace known

inline std::string_view typeName(TypeId id) {
    return id < known::kCount ? known::kTypes[id].name : known::otherName(id);
}
inline ElementKind kindOf(TypeId id) { return id < known::kCount ? known::kTypes[id].kind : known::otherKind(id); }

}  // namespace plistdetail
