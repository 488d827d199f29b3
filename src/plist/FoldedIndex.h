// Positions of a list of names, looked up ignoring ASCII case: the index of a node's entries and
// of its child list once they are long. Internal to the library.
#pragma once

#include "CaseFold.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

namespace plistdetail {

// Several positions may share a name; they are found in list order. Only long lists get an
// index: short ones are scanned.
class FoldedIndex {
public:
    static constexpr std::size_t kMinSize = 32;

    bool built() const { return !slots_.empty(); }
    void clear() {
        slots_.clear();
        next_.clear();
        tail_.clear();
        heads_ = 0;
    }
    // Rebuilds over positions 0..n-1; nameAt(i) gives the name of position i.
    template <class NameAt>
    void build(std::size_t n, NameAt nameAt) {
        clear();
        slots_.assign(capacityFor(n), Slot{});
        for (std::size_t i = 0; i < n; ++i) {
            const std::string_view name = nameAt(i);
            add(static_cast<std::uint32_t>(i), name, hash32(name), nameAt);
        }
    }
    static std::uint32_t hash32(std::string_view name) { return static_cast<std::uint32_t>(casefold::hashFold(name)); }
    // Position pos, one past the last added so far, joins the index under `name`, whose
    // hash32 the caller has at hand.
    template <class NameAt>
    void add(std::uint32_t pos, std::string_view name, std::uint32_t hash, NameAt nameAt) {
        if ((heads_ + 1) * 2 > slots_.size()) rehash(capacityFor(heads_ + 1));
        next_.push_back(kEmpty);
        tail_.push_back(kEmpty);
        for (std::size_t s = hash & (slots_.size() - 1);; s = (s + 1) & (slots_.size() - 1)) {
            Slot& slot = slots_[s];
            if (slot.head == kEmpty) {
                slot = Slot{pos, hash};
                tail_[pos] = pos;
                ++heads_;
                return;
            }
            if (slot.hash == hash && casefold::equalsFold(nameAt(slot.head), name)) {
                next_[tail_[slot.head]] = pos;
                tail_[slot.head] = pos;
                return;
            }
        }
    }
    // First position named like `name`, or -1.
    template <class NameAt>
    std::int64_t first(std::string_view name, std::uint32_t hash, NameAt nameAt) const {
        if (slots_.empty()) return -1;
        for (std::size_t s = hash & (slots_.size() - 1);; s = (s + 1) & (slots_.size() - 1)) {
            const Slot& slot = slots_[s];
            if (slot.head == kEmpty) return -1;
            if (slot.hash == hash && casefold::equalsFold(nameAt(slot.head), name)) return slot.head;
        }
    }
    // The next position with the same name as pos, or -1.
    std::int64_t next(std::uint32_t pos) const {
        const std::uint32_t n = next_[pos];
        return n == kEmpty ? -1 : static_cast<std::int64_t>(n);
    }

private:
    static constexpr std::uint32_t kEmpty = 0xffffffffu;
    // The hash sits beside the position, so a probe never visits a name that cannot match.
    struct Slot {
        std::uint32_t head = kEmpty;  // the first position of a name
        std::uint32_t hash = 0;
    };
    static std::size_t capacityFor(std::size_t heads) {
        std::size_t c = 16;
        while (c < heads * 2) c *= 2;
        return c;
    }
    void rehash(std::size_t capacity) {
        std::vector<Slot> fresh(capacity);
        for (const Slot& slot : slots_) {
            if (slot.head == kEmpty) continue;
            std::size_t s = slot.hash & (capacity - 1);
            while (fresh[s].head != kEmpty) s = (s + 1) & (capacity - 1);
            fresh[s] = slot;
        }
        slots_.swap(fresh);
    }

    std::vector<Slot> slots_;          // open addressing
    std::vector<std::uint32_t> next_;  // per position: the next position of the same name
    std::vector<std::uint32_t> tail_;  // per first position: the last position of its name
    std::size_t heads_ = 0;
};

}  // namespace plistdetail
