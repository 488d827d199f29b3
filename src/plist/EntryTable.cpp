/*
 * Stores a node's entries in one array, and values or flags whose key has no entry in a side list
 * of asides. Lookups fold letter case. Nodes under 32 entries are scanned behind a 64-bit filter
 * of hash bits. Larger ones use a FoldedIndex built by the first lookup and extended by each later
 * append. Key and value text go into the tree's arena, while the array itself moves to the heap
 * from 1024 entries. Edits that move or drop entries call reindex, which rebuilds the filter and
 * discards the index.
 */
#include "EntryTable.h"

#include "CaseFold.h"

#include <algorithm>
#include <new>

namespace plistdetail {

using casefold::equalsFold;

std::int64_t EntryTable::find(std::string_view key, std::uint32_t hash) const {
    if (size_ >= FoldedIndex::kMinSize)
        return indexed().first(key, hash, [this](std::size_t i) { return data_[i].key(); });
    // Small nodes are scanned: the bit, then the hash and the length settle nearly every mismatch.
    if (!(keyBits_ & keyBit(hash))) return -1;
    for (std::size_t i = 0; i < size_; ++i) {
        const KeyText& k = *data_[i].key_;
        // Folding keeps ASCII length, so a size mismatch rules a key out before equalsFold runs.
        if (k.hash == hash && k.size == key.size() && equalsFold(k.view(), key)) return static_cast<std::int64_t>(i);
    }
    return -1;
}

// ---- Filling ----

void EntryTable::reserve(std::size_t n) {
    if (n <= capacity_) return;
    // capacity_ is 32 bits, so a larger count is refused as an allocation failure.
    if (n > UINT32_MAX) throw std::bad_alloc();
    // A large table moves to the heap, where the room it grows out of is given back; the arena
    // keeps what it hands out until the tree goes.
    std::unique_ptr<unsigned char[]> heap;
    Entry* fresh;
    if (n >= kHeapFrom) {
        heap = std::make_unique_for_overwrite<unsigned char[]>(n * sizeof(Entry));
        fresh = reinterpret_cast<Entry*>(heap.get());
    } else {
        fresh = static_cast<Entry*>(arena_->allocate(n * sizeof(Entry), alignof(Entry)));
    }
    // This copy runs before heapEntries is replaced, because data_ may point into the old heap
    // block that the move on the next line frees.
    if (size_ > 0) std::memcpy(static_cast<void*>(fresh), data_, size_ * sizeof(Entry));
    if (heap) extra().heapEntries = std::move(heap);
    data_ = fresh;
    capacity_ = static_cast<std::uint32_t>(n);
}

Entry& EntryTable::append(const KeyText* key) {
    // Capacity grows 4, 8, 16 and so on; the step from 512 to 1024 is the first to land on the
    // heap.
    if (size_ == capacity_) reserve(capacity_ < 4 ? 4 : std::size_t{capacity_} * 2);
    Entry* e = new (data_ + size_) Entry();
    ++size_;
    e->key_ = key;
    indexLast();
    return *e;
}

const KeyText* EntryTable::storeKey(std::string_view key, std::uint32_t hash) {
    // The text follows the 16-byte header, where KeyText::view reads it; an empty key is the
    // header alone.
    auto* k = new (arena_->allocate(sizeof(KeyText) + key.size(), alignof(KeyText))) KeyText{key.size(), hash};
    if (!key.empty()) std::memcpy(k + 1, key.data(), key.size());
    return k;
}

Entry& EntryTable::entryFor(std::string_view key) {
    const std::uint32_t hash = FoldedIndex::hash32(key);
    const std::int64_t found = find(key, hash);
    // A key met again, ignoring case, returns the existing entry, which keeps its first spelling.
    if (found >= 0) return data_[found];
    Entry& e = append(storeKey(key, hash));
    // A new entry takes over a value or flag left aside under the key ignoring case, so a type
    // removed and set again gets them back.
    if (extra_ && !extra_->asides.empty()) {
        auto& asides = extra_->asides;
        const auto it =
            std::find_if(asides.begin(), asides.end(), [&](const Aside& a) { return equalsFold(a.key, key); });
        if (it != asides.end()) {
            if (it->value) setValue(e, *it->value);
            e.setSearched(it->searched);
            asides.erase(it);
        }
    }
    return e;
}

Entry& EntryTable::appendSharedKey(const Entry& model) { return append(model.key_); }

void EntryTable::setValue(Entry& e, std::string_view text) {
    if (text.size() < Entry::kLongValue) {
        // Empty text points at a literal, not null, so hasValue tells an empty value from none.
        e.value_ = text.empty() ? "" : arena_->store(text).data();
        e.valueSize_ = static_cast<std::uint32_t>(text.size());
        return;
    }
    // From kLongValue bytes on, the size goes in a size_t just before the text, and valueSize_
    // holds the marker that Entry::value checks.
    const std::size_t size = text.size();
    char* p = static_cast<char*>(arena_->allocate(sizeof size + size, alignof(std::size_t)));
    std::memcpy(p, &size, sizeof size);
    std::memcpy(p + sizeof size, text.data(), size);
    e.value_ = p + sizeof size;
    e.valueSize_ = Entry::kLongValue;
}

void EntryTable::indexLast() {
    const Entry& e = data_[size_ - 1];
    keyBits_ |= keyBit(e.keyHash());
    // An index once built follows the appends; a node nobody has looked into yet has none.
    if (extra_ && extra_->index)
        extra_->index->add(size_ - 1, e.key(), e.keyHash(), [this](std::size_t i) { return data_[i].key(); });
}

const FoldedIndex& EntryTable::indexed() const {
    // Although this method is const, it creates the mutable extra_ and builds the index over all
    // current entries on first use.
    if (!extra_) extra_ = std::make_unique<Extra>();
    if (!extra_->index) {
        extra_->index = std::make_unique<FoldedIndex>();
        extra_->index->build(size_, [this](std::size_t i) { return data_[i].key(); });
    }
    return *extra_->index;
}

// ---- The maps, asides included ----

std::optional<std::string_view> EntryTable::valueOf(std::string_view key) const {
    const std::int64_t i = find(key);
    if (i >= 0) {
        const Entry& e = data_[i];
        // An entry with no value answers nullopt without looking at the asides.
        if (!e.hasValue()) return std::nullopt;
        return e.value();
    }
    const Aside* a = findAside(key);
    if (a && a->value) return std::string_view(*a->value);
    return std::nullopt;
}

void EntryTable::setValueOf(std::string_view key, std::string_view text) {
    const std::int64_t i = find(key);
    if (i >= 0)
        setValue(data_[i], text);
    else
        asideFor(key).value = std::string(text);
}

void EntryTable::removeValueOf(std::string_view key) {
    const std::int64_t i = find(key);
    if (i >= 0) {
        data_[i].clearValue();
    } else if (Aside* a = findAside(key)) {
        a->value.reset();
        dropAsideIfEmpty(key);
    }
}

SearchState EntryTable::searchStateOf(std::string_view key) const {
    const std::int64_t i = find(key);
    if (i >= 0) return data_[i].searched();
    const Aside* a = findAside(key);
    return a ? a->searched : SearchState::None;
}

void EntryTable::setSearchStateOf(std::string_view key, SearchState state) {
    const std::int64_t i = find(key);
    if (i >= 0) {
        data_[i].setSearched(state);
    } else if (state != SearchState::None) {
        asideFor(key).searched = state;
    } else if (Aside* a = findAside(key)) {
        a->searched = state;
        dropAsideIfEmpty(key);
    }
}

void EntryTable::removeType(std::string_view key) {
    const std::int64_t i = find(key);
    if (i < 0) return;
    const Entry& e = data_[i];
    // Only an entry with a value or flag leaves an aside, with its key and value copied into owned
    // strings.
    if (e.hasValue() || e.searched() != SearchState::None) {
        Aside aside{std::string(e.key()), std::nullopt, e.searched()};
        if (e.hasValue()) aside.value = std::string(e.value());
        extra().asides.push_back(std::move(aside));
    }
    erase(static_cast<std::size_t>(i));
}

// ---- Edits ----

void EntryTable::erase(std::size_t pos) {
    // The entries past pos shift down one place in order, and the filter and index are rebuilt
    // after.
    std::memmove(static_cast<void*>(data_ + pos), data_ + pos + 1, (size_ - pos - 1) * sizeof(Entry));
    --size_;
    reindex();
}

void EntryTable::truncate(std::size_t n) {
    // An n at or above the size keeps every entry but still reindexes.
    if (n < size_) size_ = static_cast<std::uint32_t>(n);
    reindex();
}

void EntryTable::renameKey(std::size_t pos, std::string_view key, const KeyText* reuse) {
    // The comparison is exact, so a spelling that differs only in case is stored anew with its own
    // hash.
    const bool same = reuse && reuse->size == key.size() && std::memcmp(reuse + 1, key.data(), key.size()) == 0;
    data_[pos].key_ = same ? reuse : storeKey(key, FoldedIndex::hash32(key));
}

void EntryTable::reindex() {
    keyBits_ = 0;
    for (std::size_t i = 0; i < size_; ++i) keyBits_ |= keyBit(data_[i].keyHash());
    if (extra_) extra_->index.reset();  // built again by the next lookup
}

void EntryTable::clear() {
    if (extra_) {
        // Values kept aside are dropped; an aside then stays only if it holds a flag.
        for (Aside& a : extra_->asides) a.value.reset();
    }
    for (std::size_t i = 0; i < size_; ++i) {
        const Entry& e = data_[i];
        // Entry flags move aside for a later entryFor to take back, while entry values are not
        // kept.
        if (e.searched() != SearchState::None)
            extra().asides.push_back(Aside{std::string(e.key()), std::nullopt, e.searched()});
    }
    if (extra_) {
        std::erase_if(extra_->asides, [](const Aside& a) { return a.searched == SearchState::None; });
        extra_->index.reset();
    }
    // data_ and capacity_ stay, so refilling reuses the same room.
    size_ = 0;
    keyBits_ = 0;
}

// ---- Asides ----

EntryTable::Extra& EntryTable::extra() {
    if (!extra_) extra_ = std::make_unique<Extra>();
    return *extra_;
}

const Aside* EntryTable::findAside(std::string_view key) const {
    if (!extra_) return nullptr;
    for (const Aside& a : extra_->asides) {
        if (equalsFold(a.key, key)) return &a;
    }
    return nullptr;
}

Aside* EntryTable::findAside(std::string_view key) {
    return const_cast<Aside*>(static_cast<const EntryTable&>(*this).findAside(key));
}

Aside& EntryTable::asideFor(std::string_view key) {
    if (Aside* a = findAside(key)) return *a;
    Aside& a = extra().asides.emplace_back();
    a.key = key;
    return a;
}

void EntryTable::dropAsideIfEmpty(std::string_view key) {
    std::vector<Aside>& asides = extra().asides;
    const auto it = std::find_if(asides.begin(), asides.end(), [&](const Aside& a) { return equalsFold(a.key, key); });
    // Looked up again by key, and erased only when the aside holds neither a value nor a flag.
    if (it != asides.end() && !it->value && it->searched == SearchState::None) asides.erase(it);
}

}  // namespace plistdetail
