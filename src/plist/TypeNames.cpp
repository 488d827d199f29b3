/*
 * Maps type spellings to small numbers and back, each number with its element kind. The table is
 * built once with the known names at their fixed numbers; internType answers the usual names by a
 * switch, otherwise finds or adds the spelling, so each distinct spelling keeps one number for the
 * process, which typeName and kindOf read back.
 */
#include "TypeNames.h"

#include "CaseFold.h"

#include <deque>
#include <iterator>
#include <string>
#include <unordered_map>
#include <vector>

namespace plistdetail {

namespace {
// Spelled as the numbers of KnownType say.
constexpr const char* kKnownNames[] = {"",        "string", "integer", "real",  "date",
                                       "boolean", "data",   "dict",    "array", "double"};

ElementKind kindOfName(std::string_view name) {
    using casefold::equalsFold;
    // Compared ignoring case, so an added spelling such as Dict gets the Dict kind though its
    // number differs from that of dict.
    if (equalsFold(name, "boolean")) return ElementKind::Boolean;
    if (equalsFold(name, "data")) return ElementKind::Data;
    if (equalsFold(name, "dict")) return ElementKind::Dict;
    if (equalsFold(name, "array")) return ElementKind::Array;
    return ElementKind::Scalar;
}

struct TypeTable {
    // A deque, so adding a name never moves a stored string, and the views used as keys in ids
    // stay valid.
    std::deque<std::string> names;
    std::vector<ElementKind> kinds;
    std::unordered_map<std::string_view, std::uint32_t> ids;
    TypeTable() {
        for (const char* n : kKnownNames) add(n);
    }
    std::uint32_t add(std::string_view spelling) {
        const std::string& kept = names.emplace_back(spelling);
        kinds.push_back(kindOfName(kept));
        const auto id = static_cast<std::uint32_t>(names.size() - 1);
        ids.emplace(kept, id);
        return id;
    }
};
TypeTable& typeTable() {
    static TypeTable table;
    return table;
}
}  // namespace

std::uint32_t internType(std::string_view spelling) {
    // The usual names first, without hashing; their numbers are the table's first ones.
    switch (spelling.size()) {
    // An empty spelling is the table's first entry.
    case 0: return kNoType;
    case 4:
        if (spelling == "real") return kReal;
        if (spelling == "date") return kDate;
        if (spelling == "data") return kData;
        if (spelling == "dict") return kDict;
        break;
    case 5:
        if (spelling == "array") return kArray;
        break;
    case 6:
        if (spelling == "string") return kString;
        if (spelling == "double") return kDouble;
        break;
    case 7:
        if (spelling == "integer") return kInteger;
        if (spelling == "boolean") return kBoolean;
        break;
    default: break;
    }
    TypeTable& t = typeTable();
    if (const auto it = t.ids.find(spelling); it != t.ids.end()) return it->second;
    return t.add(spelling);
}

std::string_view typeName(std::uint32_t id) { return typeTable().names[id]; }

ElementKind kindOf(std::uint32_t id) {
    constexpr ElementKind kKnown[] = {
        ElementKind::Scalar,  ElementKind::Scalar, ElementKind::Scalar, ElementKind::Scalar, ElementKind::Scalar,
        ElementKind::Boolean, ElementKind::Data,   ElementKind::Dict,   ElementKind::Array,  ElementKind::Scalar};
    // The first ten numbers are read from this copy of the known kinds without touching the table;
    // any other id must have come from internType.
    return id < std::size(kKnown) ? kKnown[id] : typeTable().kinds[id];
}

}  // namespace plistdetail
