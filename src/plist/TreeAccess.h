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

    // A node a reader has just filled, each of whose keys came from one KeyPool: where a key
    // occurs more than once, its first entry takes the type, value and child of its last, and
    // the others go, as the lenient reader keeps a repeated key. `serial` is new for each call
    // of a reader (the keys' marks remember the last node they were seen in).
    static void keepLaterOfEqualKeys(plistDict& node, std::uint32_t serial);
};

class ReadBudget;

// The keys of the dictionaries one reader fills, each text stored once for the whole tree, so
// that equal keys are one stored key (and a repeated key in a dictionary is found by it).
// Paid for from the reader's budget.
class KeyPool {
public:
    explicit KeyPool(ReadBudget& budget) : budget_(budget) {}
    // False when a new key would pass the budget.
    bool intern(plistDict& node, std::string_view text, TreeAccess::Key& key);

private:
    struct Slot {
        std::uint32_t hash = 0;
        const void* key = nullptr;  // a KeyText; null: empty
    };
    void grow();
    ReadBudget& budget_;
    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// The keys "0", "1", ... that name the members of arrays, each kept once for the whole tree a
// reader fills and paid for from its budget.
class IndexKeys {
public:
    explicit IndexKeys(ReadBudget& budget) : budget_(budget) {}
    // False when a new key would pass the budget.
    bool at(plistDict& node, std::uint64_t i, TreeAccess::Key& key);
    // At least what the keys of an array of count members will still cost.
    std::uint64_t costOf(std::uint64_t count) const;
    // Room for the keys of an array of count members, made and paid for at once; false when it
    // would pass the budget.
    bool reserve(std::uint64_t count);

private:
    // The room of keys_ beyond what was paid for, paid now.
    bool payRoom();
    ReadBudget& budget_;
    std::vector<TreeAccess::Key> keys_;
    std::uint64_t paidRoom_ = 0;  // keys_'s capacity paid for
};

}  // namespace plistdetail
