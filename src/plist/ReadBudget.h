// What one read of a file may hold: at most 8 times the file plus 64 MiB for the whole read, the
// input when it is held whole, the reader's own tables and buffers, the tree (entries, nodes,
// indexes and the text stored for them) and, for a conversion, the text it converts to. A binary
// file shares objects, so a small file can unfold into a huge tree; every reader spends from the
// budget as it builds, so such a file is refused as soon as it passes the budget, long before
// memory runs out. Internal to the library.
#pragma once

#include "EntryTable.h"
#include "plistDict.h"

#include <cstddef>
#include <cstdint>
#include <memory>

namespace plistdetail {

class ReadBudget {
public:
    static constexpr std::uint64_t kPerInputByte = 8;
    static constexpr std::uint64_t kFloor = std::uint64_t{64} << 20;
    // A scalar entry, without its text, in a table reserved to its size.
    static constexpr std::size_t kEntryBytes = sizeof(Entry);
    // The same in a table that grows as entries come: what it grew out of stays until the tree goes.
    static constexpr std::size_t kGrownEntryBytes = 2 * sizeof(Entry);
    // What an entry of a node with an index (FoldedIndex.h) adds: at most four slots of eight
    // bytes, and two positions in lists that grow by doubling.
    static constexpr std::size_t kIndexedEntryBytes = 4 * 8 + 2 * 2 * 4;
    // A container entry: its entry, its node, and its place in the parent's child list, which
    // grows by doubling.
    static constexpr std::size_t kContainerBytes = kGrownEntryBytes + sizeof(plistDict) + 2 * sizeof(void*);
    // A child's name is a copy of its key, on the heap once past what a string holds in place.
    static constexpr std::size_t kNameInPlace = 15;
    static std::uint64_t nameBytes(std::uint64_t keyBytes) { return keyBytes > kNameInPlace ? keyBytes + 1 : 0; }

    // For input of a known size; a stream adds its input with addInput as it is read.
    explicit ReadBudget(std::uint64_t inputBytes = 0) : left_(kFloor) { addInput(inputBytes); }
    // For input held whole in memory while it is read: the input is part of what the read holds.
    static ReadBudget holdingInput(std::uint64_t inputBytes) {
        ReadBudget budget(inputBytes);
        budget.spend(inputBytes);
        return budget;
    }

    void addInput(std::uint64_t bytes) { left_ += kPerInputByte * bytes; }
    // False, and nothing spent, once the bytes would pass the budget.
    bool spend(std::uint64_t bytes) {
        if (bytes > left_) {
            exceeded_ = true;
            return false;
        }
        left_ -= bytes;
        spent_ += bytes;
        return true;
    }
    // False, and nothing spent, when what is certain to come already passes the budget: a
    // container is refused before any of its members is built.
    bool ahead(std::uint64_t bytes) {
        if (bytes <= left_) return true;
        exceeded_ = true;
        return false;
    }
    bool entry(std::uint64_t textBytes) { return spend(kEntryBytes + textBytes); }
    bool grownEntry(std::uint64_t textBytes) { return spend(kGrownEntryBytes + textBytes); }
    // A container under a key of keyBytes.
    bool container(std::uint64_t keyBytes) { return spend(kContainerBytes + nameBytes(keyBytes)); }
    // A working buffer of the read (a line, a value being collected) now holding `capacity`
    // bytes: what it holds beyond what was paid for it so far (`paid`) is paid now.
    bool buffer(std::uint64_t& paid, std::uint64_t capacity) {
        if (capacity <= paid) return true;
        if (!spend(capacity - paid)) return false;
        paid = capacity;
        return true;
    }
    // How many more scalar entries at most: room worth reserving for a container.
    std::uint64_t entriesLeft() const { return left_ / kEntryBytes; }
    // What may still be built: a conversion's output must fit in it too.
    std::uint64_t left() const { return left_; }
    // What the read has built so far, by this accounting.
    std::uint64_t spent() const { return spent_; }
    // A read was refused for passing the budget (rather than for its form).
    bool exceeded() const { return exceeded_; }

private:
    std::uint64_t left_;
    std::uint64_t spent_ = 0;
    bool exceeded_ = false;
};

}  // namespace plistdetail
