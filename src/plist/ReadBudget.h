// What one read of a file may build: the bytes its tree will hold (entries, nodes and the text
// stored for them), at most 8 times the file plus 64 MiB. A binary file shares objects, so a
// small file can unfold into a huge tree; every reader spends from the budget as it builds, so
// such a file is refused as soon as it passes the budget, long before memory runs out. Internal
// to the library.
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
    // A scalar entry, without its text.
    static constexpr std::size_t kEntryBytes = sizeof(Entry);
    // A container entry: its entry, its node and the parent's pointer to it.
    static constexpr std::size_t kContainerBytes = sizeof(Entry) + sizeof(plistDict) + sizeof(void*);

    // For input of a known size; a stream adds its input with addInput as it is read.
    explicit ReadBudget(std::uint64_t inputBytes = 0) : left_(kFloor) { addInput(inputBytes); }

    void addInput(std::uint64_t bytes) { left_ += kPerInputByte * bytes; }
    // False, and nothing spent, once the bytes would pass the budget.
    bool spend(std::uint64_t bytes) {
        if (bytes > left_) {
            exceeded_ = true;
            return false;
        }
        left_ -= bytes;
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
    bool container(std::uint64_t textBytes) { return spend(kContainerBytes + textBytes); }
    // How many more scalar entries at most: room worth reserving for a container.
    std::uint64_t entriesLeft() const { return left_ / kEntryBytes; }
    // A read was refused for passing the budget (rather than for its form).
    bool exceeded() const { return exceeded_; }

private:
    std::uint64_t left_;
    bool exceeded_ = false;
};

}  // namespace plistdetail
