// The storage of one node's entries: what `types`, `values` and `searched` of a plistDict are
// views of. Internal to the library.
//
// An entry is three words: its key's text, its value's text and one word with the value's size,
// the type id and the search flag. Text lives in the tree's arena (TreeArena.h) and type names in
// the process-wide table (ElementKinds.h), so adding an entry allocates nothing of its own. Keys
// compare ignoring ASCII letter case; a replaced entry keeps its first spelling and its place.
//
// Filling a node in bulk (what a reader of a file does): reserve() the room a sibling needed,
// then for each entry either appendSharedKey() when the key is the one the sibling before has at
// this position (the key text is shared, not stored again), or entryFor() with the key; then
// setType() and setValue(), or shareValue() when the sibling's entry holds the same text. A key
// met twice gives the same entry back, so the later type and value replace the earlier. Child
// nodes are attached by the node itself (plistDict::attachChild).
#pragma once

#include "CaseFold.h"
#include "ElementKinds.h"
#include "FoldedIndex.h"
#include "TreeArena.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plistdetail {

// A key's text in the arena, preceded by its size and folded hash. Siblings read from a file
// point to one KeyText for a key they all have.
struct KeyText {
    std::size_t size;
    std::uint32_t hash;  // FoldedIndex::hash32 of the text
    // A reader's note on the key while it fills a node (TreeAccess::keepLaterOfEqualKeys); in
    // what would otherwise be padding.
    mutable std::uint32_t mark = 0;
    std::string_view view() const { return {reinterpret_cast<const char*>(this + 1), size}; }
};
static_assert(sizeof(KeyText) == 16);

// The search flag of a key: no flag, false or true.
enum class SearchState : std::uint8_t { None, False, True };

class Entry {
public:
    std::string_view key() const { return key_->view(); }
    std::uint32_t keyHash() const { return key_->hash; }
    const KeyText& keyText() const { return *key_; }
    TypeId type() const { return bits_ & kTypeMask; }
    void setType(TypeId id) { bits_ = (bits_ & ~kTypeMask) | (id & kTypeMask); }
    SearchState searched() const { return static_cast<SearchState>(bits_ >> kSearchShift); }
    void setSearched(SearchState s) { bits_ = (bits_ & kTypeMask) | (static_cast<std::uint32_t>(s) << kSearchShift); }
    // A scalar the reader never saw closed, and every container, has no value text.
    bool hasValue() const { return value_ != nullptr; }
    std::string_view value() const {
        if (!value_) return {};
        if (valueSize_ != kLongValue) return {value_, valueSize_};
        std::size_t size;
        std::memcpy(&size, value_ - sizeof size, sizeof size);
        return {value_, size};
    }
    void clearValue() {
        value_ = nullptr;
        valueSize_ = 0;
    }
    // The same text as other's, without storing it again.
    void shareValue(const Entry& other) {
        value_ = other.value_;
        valueSize_ = other.valueSize_;
    }
    // Text that outlives every tree (a literal of the element table), not stored again.
    void setLiteral(std::string_view text) {
        value_ = text.data();
        valueSize_ = static_cast<std::uint32_t>(text.size());
    }

private:
    friend class EntryTable;
    // 2^30 type names would take tens of gigabytes of the type table: memory ends first.
    static constexpr std::uint32_t kTypeMask = (1u << 30) - 1;
    static constexpr int kSearchShift = 30;
    // A value of 4 GiB or more keeps its size in the arena, in front of its text.
    static constexpr std::uint32_t kLongValue = 0xffffffffu;

    const KeyText* key_ = nullptr;
    const char* value_ = nullptr;
    std::uint32_t valueSize_ = 0;
    std::uint32_t bits_ = 0;
};
static_assert(sizeof(Entry) == 24);

// A value or a search flag under a key that has no type (the reader and Remove can leave one):
// `values` and `searched` are maps of their own in the node's interface. Rare, so kept in a list.
struct Aside {
    std::string key;
    std::optional<std::string> value;
    SearchState searched = SearchState::None;
};

class EntryTable {
public:
    EntryTable() = default;
    EntryTable(const EntryTable&) = delete;
    EntryTable& operator=(const EntryTable&) = delete;

    // The arena of the tree; set once, before anything is stored.
    void attach(TreeArena& arena) { arena_ = &arena; }
    TreeArena* arena() const { return arena_; }

    std::size_t size() const { return size_; }
    Entry& operator[](std::size_t i) { return data_[i]; }
    const Entry& operator[](std::size_t i) const { return data_[i]; }
    const Entry* begin() const { return data_; }
    const Entry* end() const { return data_ + size_; }

    // Position of the key, or -1.
    std::int64_t find(std::string_view key) const { return find(key, FoldedIndex::hash32(key)); }
    std::int64_t find(std::string_view key, std::uint32_t hash) const;

    // ---- Filling ----
    void reserve(std::size_t n);
    // The entry under key, appended (taking over a value or flag kept aside) when absent.
    Entry& entryFor(std::string_view key);
    // Appends an entry under the key text of model, which the caller knows is not here yet.
    Entry& appendSharedKey(const Entry& model);
    void setValue(Entry& e, std::string_view text);
    // Filling without a lookup, for a reader that keeps keys equal but for letter case apart
    // (a strings file may hold both): the key stored once in the arena, then appended under it.
    const KeyText* keepKey(std::string_view key) { return storeKey(key, FoldedIndex::hash32(key)); }
    Entry& appendKey(const KeyText* key) { return append(key); }
    // No value or flag waits aside: appendSharedKey() has nothing to take over.
    bool hasAsides() const { return extra_ && !extra_->asides.empty(); }

    // ---- The maps of the node's interface, asides included ----
    std::optional<std::string_view> valueOf(std::string_view key) const;
    void setValueOf(std::string_view key, std::string_view text);
    void removeValueOf(std::string_view key);
    SearchState searchStateOf(std::string_view key) const;
    void setSearchStateOf(std::string_view key, SearchState state);
    // Removes the key's type; its value and flag stay, aside.
    void removeType(std::string_view key);

    // ---- Edits ----
    void erase(std::size_t pos);
    // The first n entries stay, the others go.
    void truncate(std::size_t n);
    // Gives entry pos the key text, reusing `reuse` when it holds the same text. The index is
    // stale until reindex().
    void renameKey(std::size_t pos, std::string_view key, const KeyText* reuse);
    void reindex();
    // Every entry goes; the search flags stay, aside (a load does not replace them).
    void clear();
    // Drops the asides whose key matches.
    template <class Pred>
    void dropAsidesIf(Pred pred) {
        if (extra_) std::erase_if(extra_->asides, pred);
    }

private:
    // From this many entries on, the table lives on the heap.
    static constexpr std::size_t kHeapFrom = 1024;
    struct Extra {
        // Large nodes only, built by the first lookup: a reader fills a node by appending, so a
        // file that is refused part way has spent nothing on indexing it.
        std::unique_ptr<FoldedIndex> index;
        std::vector<Aside> asides;
        // The room of a large node's table, untouched until an entry is placed in it: a
        // reader reserves what a container announces.
        std::unique_ptr<unsigned char[]> heapEntries;
    };
    const KeyText* storeKey(std::string_view key, std::uint32_t hash);
    Entry& append(const KeyText* key);
    void indexLast();
    const FoldedIndex& indexed() const;
    Extra& extra();
    const Aside* findAside(std::string_view key) const;
    Aside* findAside(std::string_view key);
    Aside& asideFor(std::string_view key);
    void dropAsideIfEmpty(std::string_view key);
    // One bit per key hash while the node is small: a key whose bit is clear is not here, so
    // adding the new keys of a file does not scan the node for each of them.
    static std::uint64_t keyBit(std::uint32_t hash) { return std::uint64_t{1} << (hash >> 26); }

    TreeArena* arena_ = nullptr;
    Entry* data_ = nullptr;  // in the arena, or in heapEntries once large
    std::uint32_t size_ = 0;
    std::uint32_t capacity_ = 0;
    std::uint64_t keyBits_ = 0;
    mutable std::unique_ptr<Extra> extra_;
};

// Positions of a node's children by name, ignoring case. A short list is scanned; a long one
// gets an index, built when first asked and again after the names changed.
class ChildIndex {
public:
    // The first position named like name, or -1.
    template <class Names>
    std::int64_t first(const Names& names, std::string_view name) const {
        if (ready(names)) return index_->first(name, FoldedIndex::hash32(name), nameAt(names));
        for (std::size_t i = 0; i < names.size(); ++i) {
            if (casefold::equalsFold(names[i], name)) return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    // The next position with the name of pos, or -1.
    template <class Names>
    std::int64_t next(const Names& names, std::size_t pos) const {
        if (ready(names)) return index_->next(static_cast<std::uint32_t>(pos));
        for (std::size_t i = pos + 1; i < names.size(); ++i) {
            if (casefold::equalsFold(names[i], names[pos])) return static_cast<std::int64_t>(i);
        }
        return -1;
    }
    // A name was added at the end of the list.
    template <class Names>
    void added(const Names& names) {
        if (index_)
            index_->add(static_cast<std::uint32_t>(names.size() - 1), names.back(), FoldedIndex::hash32(names.back()),
                        nameAt(names));
    }
    // Names were changed or taken out.
    void invalidate() { index_.reset(); }

private:
    template <class Names>
    static auto nameAt(const Names& names) {
        return [&names](std::size_t i) -> std::string_view { return names[i]; };
    }
    template <class Names>
    bool ready(const Names& names) const {
        if (names.size() < FoldedIndex::kMinSize) return false;
        if (!index_) {
            index_ = std::make_unique<FoldedIndex>();
            index_->build(names.size(), nameAt(names));
        }
        return true;
    }
    mutable std::unique_ptr<FoldedIndex> index_;
};

}  // namespace plistdetail
