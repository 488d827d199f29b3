// A node of a property-list tree: a dictionary or an array. Every scalar value is held as text
// inside the node that contains it; dictionary and array entries are child nodes of their own.
//
// Choices made here:
// - Keys keep insertion order: a file's entry order survives a read and a write, and array
//   elements are enumerated in index order.
// - Key lookups in `values`, `types` and `searched` ignore letter case, folding ASCII only, as
//   child names and type names do. So `types` and the child list never disagree about a key.
//   A replaced entry keeps its first spelling and its place.
// - Entries live in one vector; large nodes get a hashed index over the folded keys, so a
//   lookup never copies a key.
#pragma once

#include "plistDate.h"

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class plist;
class LineReader;
class LineWriter;
class plistDictTestAccess;

namespace plistdetail {

inline unsigned char foldByte(char c) {
    const auto u = static_cast<unsigned char>(c);
    return (u >= 'A' && u <= 'Z') ? static_cast<unsigned char>(u + ('a' - 'A')) : u;
}

// Eight bytes folded at once: every byte from 'A' to 'Z' gets its 0x20 bit, nothing else changes.
inline std::uint64_t foldWord(std::uint64_t w) {
    constexpr std::uint64_t kOnes = 0x0101010101010101ull;
    constexpr std::uint64_t kHigh = 0x8080808080808080ull;
    const std::uint64_t low7 = w & ~kHigh;
    const std::uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;
    const std::uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;
    const std::uint64_t upper = atLeastA & ~aboveZ & ~w & kHigh;
    return w | (upper >> 2);
}

inline std::uint64_t loadWord(const char* p, std::size_t n) {  // n <= 8; missing bytes are 0
    std::uint64_t w = 0;
    std::memcpy(&w, p, n);
    return w;
}

// True when a and b are equal ignoring ASCII letter case. Inline, a word at a time: the reader
// asks it for every field of every line.
inline bool equalsFold(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    const std::size_t n = a.size();
    if (n < 8) {
        for (std::size_t i = 0; i < n; ++i) {
            if (a[i] != b[i] && foldByte(a[i]) != foldByte(b[i])) return false;
        }
        return true;
    }
    const auto wordsDiffer = [&](std::size_t at) {
        const std::uint64_t x = loadWord(a.data() + at, 8);
        const std::uint64_t y = loadWord(b.data() + at, 8);
        return x != y && foldWord(x) != foldWord(y);
    };
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        if (wordsDiffer(i)) return false;
    }
    return i == n || !wordsDiffer(n - 8);  // the tail as the last eight bytes, overlapping
}

inline std::uint64_t hashFold(std::string_view s) {
    std::uint64_t h = 0x9E3779B97F4A7C15ull ^ s.size();
    for (std::size_t i = 0; i < s.size(); i += 8) {
        const std::size_t k = s.size() - i < 8 ? s.size() - i : 8;
        h = (h ^ foldWord(loadWord(s.data() + i, k))) * 0xFF51AFD7ED558CCDull;
        h ^= h >> 32;
    }
    return h ^ (h >> 29);
}

// Positions of a list of names, looked up ignoring ASCII case; several positions may share a
// name, and they are found in list order. Only long lists get one: short ones are scanned.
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
    static std::uint32_t hash32(std::string_view name) { return static_cast<std::uint32_t>(hashFold(name)); }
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
            if (slot.hash == hash && equalsFold(nameAt(slot.head), name)) {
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
            if (slot.hash == hash && equalsFold(nameAt(slot.head), name)) return slot.head;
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

    std::vector<Slot> slots_;           // open addressing
    std::vector<std::uint32_t> next_;   // per position: the next position of the same name
    std::vector<std::uint32_t> tail_;   // per first position: the last position of its name
    std::size_t heads_ = 0;
};

// Bump storage for the text of a tree: keys and values are copied in once and never move, so
// a node holds them as plain views. Replaced text stays until the tree is gone (a settings file
// changes a few dozen values per apply; a loaded file's text is written once).
class TextArena {
public:
    std::string_view store(std::string_view text) {
        if (text.empty()) return std::string_view("", 0);
        if (text.size() > left_) return storeSlow(text);
        char* p = next_;
        std::memcpy(p, text.data(), text.size());
        next_ += text.size();
        left_ -= text.size();
        return {p, text.size()};
    }

private:
    std::string_view storeSlow(std::string_view text);
    std::vector<std::unique_ptr<char[]>> blocks_;
    char* next_ = nullptr;
    std::size_t left_ = 0;
    std::size_t blockSize_ = 4096;
};

// Type names as spelled ("string", or "INTEGER" from a file), numbered once per process so that
// an entry holds a number; 0 is the empty name. Single-threaded, like the whole library.
std::uint32_t internType(std::string_view spelling);
std::string_view typeName(std::uint32_t id);

}  // namespace plistdetail

class plistDict {
public:
    // ---- The three maps of a node, as views over its entries. ----
    // `types` holds the key set; `values` the value text of scalar entries; `searched` the
    // per-key search flag with three states (no entry, false, true). A key may have a value or a
    // flag without a type (the reader and Remove can leave one); such keys are kept aside.
    class TypesMap {
    public:
        bool hasKey(std::string_view key) const;
        // The type name as spelled, or nothing when the key is absent.
        std::optional<std::string_view> lookup(std::string_view key) const;
        std::string value(std::string_view key) const;  // empty when absent
        // Adds the key at the end, or replaces the type of an existing key in place.
        void set(std::string_view key, std::string_view type);
        void remove(std::string_view key);
        int count() const;
        // The key at position i of the enumeration order (0-based).
        std::string_view key(int i) const;

    private:
        friend class plistDict;
        explicit TypesMap(plistDict& n) : node_(n) {}
        plistDict& node_;
    };

    class ValuesMap {
    public:
        bool hasKey(std::string_view key) const;
        std::optional<std::string_view> lookup(std::string_view key) const;
        std::string value(std::string_view key) const;          // empty when absent
        void set(std::string_view key, std::string_view text);
        void remove(std::string_view key);

    private:
        friend class plistDict;
        explicit ValuesMap(plistDict& n) : node_(n) {}
        plistDict& node_;
    };

    class SearchedMap {
    public:
        bool hasKey(std::string_view key) const;
        bool value(std::string_view key) const;  // false when absent
        void set(std::string_view key, bool flag);
        void remove(std::string_view key);

    private:
        friend class plistDict;
        explicit SearchedMap(plistDict& n) : node_(n) {}
        plistDict& node_;
    };

    // ---- Public fields ----
    ValuesMap values{*this};
    TypesMap types{*this};
    SearchedMap searched{*this};
    std::string name;
    std::int32_t indexOf = -1;
    bool isArray = false;
    plistDict* parent = nullptr;
    std::int32_t currentIndex = 0;
    bool eof = false;

    // ---- Construction and structure ----
    plistDict();
    ~plistDict();
    plistDict(const plistDict&) = delete;
    plistDict& operator=(const plistDict&) = delete;

    // The child dictionary or array called name, created as a dictionary when absent. Never
    // fails: when a scalar entry holds the name, a detached empty node that this node owns is
    // handed back (nothing is added to the tree, and the refusal is recorded).
    plistDict& child(std::string_view name);
    // The first child named by the decimal text of n, or nullptr. Records nothing.
    plistDict* index(std::int32_t n);
    void AddChild(std::string_view name);
    bool AddArray(std::string_view name);
    bool Exists(std::string_view key) const;
    std::int32_t count() const;
    std::string GetType(std::string_view key) const;
    bool CheckArray();
    void SetError(bool isError, std::string_view message);

    // Key walk, over the keys of `types` in their enumeration order.
    void MoveFirst();
    void MoveNext();
    void MoveLast();
    std::string CurrentKey();

    // ---- Typed reads; a missing key is first created holding the default ----
    std::string GetValue(std::string_view key, std::string_view defaultValue);
    std::string GetString(std::string_view key, std::string_view defaultValue);
    std::string GetData(std::string_view key, std::string_view defaultValue);
    std::int32_t GetInteger(std::string_view key, std::int32_t defaultValue);
    double GetDouble(std::string_view key, double defaultValue);
    double GetReal(std::string_view key, double defaultValue);
    bool GetBoolean(std::string_view key, bool defaultValue);
    std::optional<plistDate> GetDate(std::string_view key, const plistDate& defaultValue);

    std::string GetValue(std::string_view key);
    std::string GetString(std::string_view key);
    std::string GetData(std::string_view key);
    std::int32_t GetInteger(std::string_view key);
    double GetDouble(std::string_view key);
    double GetReal(std::string_view key);
    bool GetBoolean(std::string_view key);  // default true
    std::optional<plistDate> GetDate(std::string_view key);

    // ---- Typed writes ----
    void SetString(std::string_view key, std::string_view value);
    void SetInteger(std::string_view key, double value);
    void SetDouble(std::string_view key, double value);
    void SetReal(std::string_view key, double value);
    void SetBoolean(std::string_view key, bool value);
    void SetDate(std::string_view key, const plistDate& value);
    void SetData(std::string_view key, std::string_view value);

    // ---- Appends to an array node ----
    void AppendInteger(std::int32_t value);
    void AppendDouble(double value);
    void AppendBoolean(bool value);
    void AppendString(std::string_view value);
    void AppendData(std::string_view value);
    void AppendDate(const plistDate& value);
    void AppendDict();
    void AppendArray();

    // ---- Reader and writer ----
    // Fills this node from the stream (which may be null when readContent is false).
    void Load(LineReader* stream, std::string_view name, bool isArray, plistDict* parent,
              plist* rootClass, bool readContent);
    // Writes this node's entries, each line indented by depth tabs.
    void Write(LineWriter& stream, int depth) const;

    static std::string StripAll(std::string_view text);
    static std::string CodeToBrackets(std::string_view text);
    static std::string BracketsToCode(std::string_view text);

    // ---- Text <-> number, locale-independent; text without a number gives 0 ----
    static double textToNumber(std::string_view text);
    static std::int32_t numberToInt32(double value);
    static std::string numberToText(double value);       // shortest form that reads back
    static std::string wholeNumberText(double value);    // the "-#" pattern of SetInteger
    static std::string dateText(const plistDate& date);

    // Read access to the child lists (positions 0-based, parallel).
    std::size_t childCount() const { return children.size(); }
    plistDict& childAt(std::size_t i) const { return *children[i]; }
    const std::string& childNameAt(std::size_t i) const { return childrenNames[i]; }
    plist* document() const { return rootClass; }
    // Positions of the children named like `name` (ignoring case), in list order: the first,
    // then each next one; -1 when there is none. Indexed for nodes with many children.
    std::int64_t firstChildNamed(std::string_view name) const;
    std::int64_t nextChildNamed(std::size_t pos) const;

protected:
    bool TypeOK(std::string_view key);
    int CheckType(std::string_view key, std::string_view typeName);
    static std::string MakeTwo(std::int32_t n);

    std::vector<std::unique_ptr<plistDict>> children;
    std::vector<std::string> childrenNames;
    plist* rootClass = nullptr;
    std::string path;  // scratch of the path builder

private:
    friend class plistDictTestAccess;

    // One entry of `types`, with its value text and flag. Text lives in the tree's arena and
    // type names in the process-wide table, so an entry is a few words and no allocation.
    struct Entry {
        const char* keyData = "";  // never null: empty views compare through memcmp
        const char* valueData = "";
        std::size_t valueSize = 0;
        std::uint32_t keySize = 0;
        std::uint32_t keyHash = 0;  // hashFold of the key, so a scan rarely compares text
        std::uint32_t typeId = 0;
        bool hasValue = false;
        std::int8_t searched = -1;  // -1: no flag, 0: false, 1: true

        std::string_view key() const { return {keyData, keySize}; }
        std::string_view value() const { return {valueData, valueSize}; }
        std::string_view type() const { return plistdetail::typeName(typeId); }
    };
    // A value or a flag under a key that `types` does not hold.
    struct Aside {
        std::string key;
        std::optional<std::string> value;
        std::int8_t searched = -1;
    };

    std::int64_t findEntry(std::string_view key) const { return findEntry(key, plistdetail::FoldedIndex::hash32(key)); }
    std::int64_t findEntry(std::string_view key, std::uint32_t hash) const;
    Entry& entryFor(std::string_view key);  // creates at the end when absent (adopting an aside)
    plistdetail::TextArena& arena();
    void setValue(Entry& e, std::string_view text) {
        const std::string_view kept = arena().store(text);
        e.valueData = kept.data();
        e.valueSize = kept.size();
        e.hasValue = true;
    }
    void setType(Entry& e, std::string_view type) { e.typeId = plistdetail::internType(type); }
    void reserveEntries(std::size_t n) { entries_.reserve(n); }
    Aside* findAside(std::string_view key);
    const Aside* findAside(std::string_view key) const;
    Aside& asideFor(std::string_view key);
    void dropAsideIfEmpty(std::string_view key);
    void eraseEntry(std::size_t pos);
    void clearTypesAndValues();
    void ensureChildIndex() const;
    plistDict& attachChild(std::string_view name, bool array);
    void appendScalar(std::string_view type, std::string value);
    // The reader's own steps (plistReader.cpp).
    struct ReadState;
    void beginLoad(std::string_view name, bool isArray, plistDict* parent, plist* document);
    static plistDict* readField(ReadState& state, std::string_view field, std::string& text);
    static bool readSimpleLine(ReadState& state, std::string_view line, std::string& text);
    static inline bool simpleLines_ = true;  // off only in the test that compares both ways

    std::vector<Entry> entries_;
    // One bit per key hash of a small node: a key whose bit is clear is not there, so adding
    // the new keys of a file does not scan the node for each of them.
    std::uint64_t keyBits_ = 0;
    static std::uint64_t keyBit(std::uint32_t hash) { return std::uint64_t{1} << (hash >> 26); }
    std::shared_ptr<plistdetail::TextArena> arena_;  // shared by the whole tree
    std::unique_ptr<plistdetail::FoldedIndex> entryIndex_;  // large nodes only
    std::vector<Aside> asides_;
    mutable std::unique_ptr<plistdetail::FoldedIndex> childIndex_;  // many children only
    mutable bool childIndexStale_ = true;
    std::vector<std::unique_ptr<plistDict>> detached_;  // handed out by child() when refused
};
