/*
 * Looks up the element table by type name or tag, ignoring letter case, and numbers type spellings
 * for entries. internType answers an exact table spelling from ids computed at compile time. Any
 * other non-empty spelling goes to a process-wide table, created on first use, which keeps each
 * spelling's text and kind for otherName and otherKind.
 */
#include "ElementKinds.h"

#include "CaseFold.h"
#include "KeyedHash.h"

#include <array>
#include <cstring>
#include <deque>
#include <string>
#include <unordered_map>
#include <vector>

namespace plistdetail {

namespace {

// knownTypeId of every row, worked out once at compile time.
constexpr auto kRowTypeIds = [] {
    std::array<TypeId, std::size(kElements)> ids{};
    for (std::size_t i = 0; i < ids.size(); ++i) ids[i] = knownTypeId(kElements[i].name);
    return ids;
}();

struct TypeTable {
    std::deque<std::string> kept;  // a deque: the names stay where they are as it grows
    std::vector<std::string_view> names;
    std::vector<ElementKind> kinds;
    // Keyed: a file may spell as many element names as it likes.
    std::unordered_map<std::string_view, TypeId, keyedhash::Hasher> ids;
    // The order matters: "" takes 0, then the ten distinct names of the eleven rows take 1 to 10
    // in row order, the second "boolean" skipped, so the numbers agree with knownTypeId.
    TypeTable() {
        add("");
        for (const ElementRow& row : kElements) {
            if (!ids.contains(row.name)) add(row.name);
        }
    }
    TypeId add(std::string_view spelling) {
        // The view points into the deque's element, which stays put as later spellings are added,
        // so names and the map's keys stay valid.
        const std::string_view name = kept.emplace_back(spelling);
        names.push_back(name);
        kinds.push_back(kindOfName(name));
        const auto id = static_cast<TypeId>(names.size() - 1);
        ids.emplace(name, id);
        return id;
    }
};

TypeTable& typeTable() {
    static TypeTable table;
    return table;
}

}  // namespace

ElementKind kindOfName(std::string_view typeName) {
    for (const ElementRow& row : kElements) {
        if (casefold::equalsFold(row.name, typeName)) return row.kind;
    }
    return ElementKind::Scalar;
}

ValueKind valueKindOfName(std::string_view typeName) {
    for (const ElementRow& row : kElements) {
        if (casefold::equalsFold(row.name, typeName)) return row.value;
    }
    return ValueKind::Other;
}

const ElementRow* elementByTag(std::string_view tag) {
    for (const ElementRow& row : kElements) {
        // The "uid" row shares the tag "dict" but comes after the dict row, so a dict tag always
        // returns the dict row.
        if (casefold::equalsFold(row.tag, tag)) return &row;
    }
    return nullptr;
}

std::string_view booleanTag(std::string_view valueText) {
    std::string_view last;
    for (const ElementRow& row : kElements) {
        if (row.kind != ElementKind::Boolean) continue;
        if (casefold::equalsFold(row.tag, valueText)) return row.tag;
        last = row.tag;
    }
    // Example: "TRUE" returns "true"; "yes" or "" returns "false", the tag of the last boolean
    // row.
    return last;
}

TypeId internType(std::string_view spelling) {
    // The table's own spellings without hashing: the reader asks for one per entry.
    for (std::size_t i = 0; i < std::size(kElements); ++i) {
        const std::string_view name = kElements[i].name;
        // Example: "boolean" matches row 4 and returns kRowTypeIds[4], which is 5; "Boolean"
        // matches no row exactly and is numbered by the table, from 11 on.
        if (name.size() == spelling.size() && std::memcmp(name.data(), spelling.data(), name.size()) == 0)
            return kRowTypeIds[i];
    }
    // No row has an empty name, so an empty spelling is kNoType and never enters the map.
    if (spelling.empty()) return kNoType;
    TypeTable& t = typeTable();
    if (const auto it = t.ids.find(spelling); it != t.ids.end()) return it->second;
    return t.add(spelling);
}

std::string_view known::otherName(TypeId id) { return typeTable().names[id]; }

ElementKind known::otherKind(TypeId id) { return typeTable().kinds[id]; }

}  // namespace plistdetail
