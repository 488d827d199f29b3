// The one way into a node's entries for the binary form and the strict XML reader: entries
// appended in file order without a lookup, so keys that differ only in letter case stay apart
// (a strings file may hold both), and a walk by position that pairs each container entry with
// its own child. Internal to the library.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class plistDict;

namespace plistdetail {

class TreeAccess {
public:
    // A key kept in the tree's storage, with the hash the node indexes it by. Only keepKey makes
    // one: the entries find the stored key from its text.
    struct Key {
        std::string_view text;
        std::uint32_t hash = 0;
    };
    // Text kept in the storage of node's tree, alive as long as the tree.
    static std::string_view keep(plistDict& node, std::string_view text);
    static Key keepKey(plistDict& node, std::string_view text);
    static void reserve(plistDict& node, std::size_t entries);
    // Both take a key and a value kept in node's tree.
    static void appendScalar(plistDict& node, Key key, std::uint32_t typeId, std::string_view value);
    static plistDict& appendContainer(plistDict& node, Key key, bool array);

    struct Entry {
        std::string_view key;
        std::uint32_t typeId = 0;
        std::string_view value;
    };
    static std::size_t entryCount(const plistDict& node);
    static Entry entryAt(const plistDict& node, std::size_t i);
    // The child of container entry i, or null when it has none. `cursor` starts at 0 for a
    // node and moves along its child list as the walk takes children in order.
    static const plistDict* childOf(const plistDict& node, std::size_t i, std::size_t& cursor);
};

class ReadBudget;

// The keys "0", "1", ... that name the members of arrays, each kept once for the whole tree a
// reader fills and paid for from its budget.
class IndexKeys {
public:
    explicit IndexKeys(ReadBudget& budget) : budget_(budget) {}
    // False when a new key would pass the budget.
    bool at(plistDict& node, std::uint64_t i, TreeAccess::Key& key);
    // At least what the keys of an array of count members will still cost.
    std::uint64_t costOf(std::uint64_t count) const;

private:
    ReadBudget& budget_;
    std::vector<TreeAccess::Key> keys_;
};

}  // namespace plistdetail
