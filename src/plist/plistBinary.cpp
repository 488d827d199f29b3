// The binary form: a header, the objects, a table of their offsets and a trailer that says how
// large offsets and references are, how many objects there are and which is the root. Read and
// written without recursion: containers wait on explicit stacks and queues.
//
// Reading checks every offset, reference and count against the file before it is used, and
// keeps the node text of each object it has converted, so an object shared by many containers
// (a key, a common value) is converted and stored once. Writing shares every equal scalar: each
// is encoded once into a pool, and an equal encoding is found by hashing.
#include "CaseFold.h"
#include "ElementKinds.h"
#include "KeyedHash.h"
#include "ReadBudget.h"
#include "TreeAccess.h"
#include "ValueText.h"
#include "platform/Allocator.h"
#include "platform/Decimal.h"
#include "plistCodec.h"
#include "plistDict.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>
#include <vector>

using plistdetail::TreeAccess;

namespace plistcodec {

namespace {

constexpr std::string_view kMagic = "bplist00";
constexpr std::size_t kTrailerSize = 32;

std::uint64_t readBigEndian(const unsigned char* p, unsigned n) {
    // The sizes references and offsets come in, each one load.
    switch (n) {
    case 1: return p[0];
    case 2: return std::uint64_t{p[0]} << 8 | p[1];
    case 4: return std::uint64_t{p[0]} << 24 | std::uint64_t{p[1]} << 16 | std::uint64_t{p[2]} << 8 | p[3];
    default: break;
    }
    std::uint64_t v = 0;
    for (unsigned i = 0; i < n; ++i) v = (v << 8) | p[i];
    return v;
}

void appendBigEndian(std::string& out, std::uint64_t v, unsigned n) {
    char bytes[8];
    for (unsigned i = 0; i < n; ++i) bytes[i] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xFF);
    out.append(bytes, n);
}

// Whether no byte has its high bit set, eight bytes a step.
bool isAscii(const char* s, std::size_t n) {
    std::uint64_t any = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t w;
        std::memcpy(&w, s + i, 8);
        any |= w;
    }
    for (; i < n; ++i) any |= static_cast<unsigned char>(s[i]);
    return (any & 0x8080808080808080u) == 0;
}

// The fewest bytes of 1, 2, 4 or 8 that hold v.
unsigned bytesFor(std::uint64_t v) { return v <= 0xFF ? 1 : v <= 0xFFFF ? 2 : v <= 0xFFFFFFFF ? 4 : 8; }

// A marker with its count: in its low four bits, or after it as an integer object.
void appendCount(std::string& out, unsigned char kind, std::uint64_t count) {
    if (count < 15) {
        out.push_back(static_cast<char>(kind << 4 | count));
        return;
    }
    out.push_back(static_cast<char>(kind << 4 | 0xF));
    const unsigned n = bytesFor(count);
    out.push_back(static_cast<char>(0x10 | std::countr_zero(n)));
    appendBigEndian(out, count, n);
}

// ---------------------------------------------------------------------------------------------
// Reading

class BinaryReader {
public:
    explicit BinaryReader(std::string_view bytes)
        : p_(reinterpret_cast<const unsigned char*>(bytes.data())),
          size_(bytes.size()),
          budget_(plistdetail::ReadBudget::holdingInput(bytes.size())) {}
    bool read(plistDict& holder);
    // The root's members straight into node, which is begun and empty.
    bool readDict(plistDict& node);
    const ReadError& error() const { return error_; }
    ReadStats stats() const { return ReadStats{budget_.spent(), budget_.left()}; }

private:
    // An object's marker, its count (of bytes, units or members) and where its content starts.
    struct Object {
        unsigned char marker = 0;
        std::uint64_t count = 0;
        std::uint64_t content = 0;
        std::uint64_t at = 0;  // the marker's offset
    };
    // The node text of an object, kept in the tree once converted. Small, as there is one
    // for each object and each use: a value's or a key's.
    struct Text {
        const char* data = nullptr;  // null: not converted yet
        std::uint32_t size = 0;
        std::uint32_t tag = 0;  // a value's type id, a key's hash
        std::string_view view() const { return {data, size}; }
    };
    struct Frame {
        plistDict* node;
        std::uint64_t object;
        std::uint64_t refs;  // position of the member references
        std::uint64_t count;
        std::uint64_t next;
        bool dict;
    };

    bool readTrailer();
    bool object(std::uint64_t index, Object& o) const;
    bool objectAt(std::uint64_t offset, Object& o) const;
    bool countAt(std::uint64_t& pos, std::uint64_t& count) const;
    std::uint64_t refAt(std::uint64_t pos) const { return readBigEndian(p_ + pos, refSize_); }
    bool start();
    bool emit(plistDict& node, TreeAccess::Key key, std::uint64_t index);
    // Whether container object index may be entered here, paying for its members ahead.
    bool mayEnter(std::uint64_t index, const Object& o, std::size_t keyBytes);
    void enter(plistDict& node, std::uint64_t index, const Object& o);
    bool members();
    bool scalarText(plistDict& node, std::uint64_t index, const Object& o, Text& out);
    bool plainString(const Object& o, std::string_view& out);
    bool keyOf(plistDict& node, std::uint64_t index, TreeAccess::Key& key);
    // Records the first reason a read stops for; always false.
    bool fail(Fault fault, std::uint64_t offset) const {
        if (error_.fault == Fault::None) error_ = ReadError{fault, offset};
        return false;
    }
    mutable ReadError error_;

    const unsigned char* p_;
    std::size_t size_;
    unsigned offsetSize_ = 0;
    unsigned refSize_ = 0;
    std::uint64_t objects_ = 0;
    std::uint64_t top_ = 0;
    std::uint64_t table_ = 0;  // offset table position; objects lie before it
    // One Text for each object in each use. Zeroed by calloc: a large table is the kernel's fresh
    // pages, each first written where the walk uses it (the keys' table, a few objects, hardly at all).
    struct FreeText {
        void operator()(Text* p) const noexcept { std::free(p); }
    };
    using TextTable = std::unique_ptr<Text[], FreeText>;
    static TextTable textTable(std::uint64_t count);
    TextTable values_;
    TextTable keys_;
    // Shared objects unfold into copies: each copy's entry is paid for, each text once.
    plistdetail::ReadBudget budget_;
    plistdetail::IndexKeys indexKeys_{budget_};
    // Equal keys are one stored key, so that a key repeated in a dictionary is seen.
    plistdetail::KeyPool keyPool_{budget_};
    std::uint32_t serial_ = 0;
    std::vector<unsigned char> onPath_;
    std::vector<Frame> stack_;
    std::string scratch_;
    std::string plain_;
    std::uint64_t buffersPaid_ = 0;  // of scratch_ and plain_
};

bool BinaryReader::readTrailer() {
    if (size_ < kMagic.size() || std::memcmp(p_, kMagic.data(), kMagic.size()) != 0)
        return fail(Fault::UnknownMarker, 0);
    if (size_ < kMagic.size() + 2 + kTrailerSize) return fail(Fault::Truncated, size_);
    const unsigned char* t = p_ + size_ - kTrailerSize;
    offsetSize_ = t[6];
    refSize_ = t[7];
    objects_ = readBigEndian(t + 8, 8);
    top_ = readBigEndian(t + 16, 8);
    table_ = readBigEndian(t + 24, 8);
    const std::uint64_t tableEnd = size_ - kTrailerSize;
    if (offsetSize_ < 1 || offsetSize_ > 8 || refSize_ < 1 || refSize_ > 8)
        return fail(Fault::OutsideFile, tableEnd + 6);
    if (objects_ < 1 || top_ >= objects_ || table_ <= kMagic.size() || table_ >= tableEnd)
        return fail(Fault::OutsideFile, tableEnd + 8);
    return objects_ <= (tableEnd - table_) / offsetSize_ || fail(Fault::OutsideFile, tableEnd + 8);
}

bool BinaryReader::object(std::uint64_t index, Object& o) const {
    if (index >= objects_) return fail(Fault::OutsideFile, table_);
    return objectAt(readBigEndian(p_ + table_ + index * offsetSize_, offsetSize_), o);
}

// A count too large for the marker's four bits follows it as an integer object.
bool BinaryReader::countAt(std::uint64_t& pos, std::uint64_t& count) const {
    if (pos >= table_) return fail(Fault::Truncated, pos);
    const unsigned char m = p_[pos];
    if ((m >> 4) != 0x1 || (m & 0xF) > 3) return fail(Fault::UnknownMarker, pos);
    const unsigned n = 1u << (m & 0xF);
    if (table_ - pos - 1 < n) return fail(Fault::Truncated, pos);
    count = readBigEndian(p_ + pos + 1, n);
    pos += 1 + n;
    return true;
}

bool BinaryReader::objectAt(std::uint64_t offset, Object& o) const {
    if (offset < kMagic.size() || offset >= table_) return fail(Fault::OutsideFile, offset);
    o.marker = p_[offset];
    o.at = offset;
    std::uint64_t pos = offset + 1;
    const unsigned kind = o.marker >> 4;
    const unsigned low = o.marker & 0xF;
    std::uint64_t unit = 0;  // bytes per counted item
    switch (kind) {
    case 0x0:
        if (o.marker != 0x08 && o.marker != 0x09)
            return fail(Fault::UnknownMarker, offset);  // null and fill have no XML form
        o.count = 0;
        break;
    case 0x1:
        if (low > 4) return fail(Fault::UnknownMarker, offset);
        o.count = std::uint64_t{1} << low;
        break;
    case 0x2:
        if (low != 2 && low != 3) return fail(Fault::UnknownMarker, offset);
        o.count = std::uint64_t{1} << low;
        break;
    case 0x3:
        if (low != 3) return fail(Fault::UnknownMarker, offset);
        o.count = 8;
        break;
    case 0x8:
        if (low != 0 && low != 1 && low != 3 && low != 7) return fail(Fault::UnknownMarker, offset);
        o.count = low + 1;
        break;
    case 0x4:
    case 0x5: unit = 1; break;
    case 0x6: unit = 2; break;
    case 0xA: unit = refSize_; break;
    case 0xD: unit = 2 * std::uint64_t{refSize_}; break;
    default: return fail(Fault::UnknownMarker, offset);
    }
    if (unit > 0) {
        o.count = low;
        if (low == 0xF && !countAt(pos, o.count)) return false;
        if (o.count > (table_ - pos) / unit) return fail(Fault::Truncated, offset);
    } else if (o.count > table_ - pos) {
        return fail(Fault::Truncated, offset);
    }
    o.content = pos;
    return true;
}

// The plain text of a string object: ASCII as it lies in the file, UTF-16 converted into plain_.
// False for a text that is not valid.
bool BinaryReader::plainString(const Object& o, std::string_view& out) {
    const unsigned char* s = p_ + o.content;
    if ((o.marker >> 4) == 0x6) {
        plain_.clear();
        if (!appendUtf16AsUtf8(plain_, s, o.count)) return fail(Fault::BadText, o.content);
        out = plain_;
        return true;
    }
    if (!isAscii(reinterpret_cast<const char*>(s), o.count)) {
        for (std::uint64_t i = 0;; ++i) {
            if (s[i] >= 0x80) return fail(Fault::BadText, o.content + i);  // not ASCII: such text is written as UTF-16
        }
    }
    out = std::string_view(reinterpret_cast<const char*>(s), o.count);
    return true;
}

bool BinaryReader::scalarText(plistDict& node, std::uint64_t index, const Object& o, Text& out) {
    Text& cached = values_[index];
    if (cached.data) {
        out = cached;
        return true;
    }
    const unsigned char* c = p_ + o.content;
    std::uint32_t type = 0;
    scratch_.clear();
    std::string_view text;  // where the text is not made in scratch_: no copy of its own
    switch (o.marker >> 4) {
    case 0x0:
        type = plistdetail::kBooleanType;
        text = o.marker == 0x09 ? "true" : "false";
        break;
    case 0x1: {
        type = plistdetail::kIntegerType;
        Integer v;
        if (o.count == 16) {
            // Read where it fits the range of the other sizes: a high half of all zeros, or of
            // all ones under a negative low half.
            const std::uint64_t high = readBigEndian(c, 8);
            v.bits = readBigEndian(c + 8, 8);
            v.negative = high != 0;
            if (high != 0 && (high != ~std::uint64_t{0} || !(v.bits >> 63))) return fail(Fault::BadText, o.content);
        } else {
            v.bits = readBigEndian(c, static_cast<unsigned>(o.count));
            v.negative = o.count == 8 && (v.bits >> 63);  // 8 bytes are signed, fewer are not
        }
        appendIntegerText(scratch_, v);
        break;
    }
    case 0x2:
        type = plistdetail::kRealType;
        if (o.count == 4)
            appendRealText(scratch_, std::bit_cast<float>(static_cast<std::uint32_t>(readBigEndian(c, 4))));
        else
            appendRealText(scratch_, std::bit_cast<double>(readBigEndian(c, 8)));
        break;
    case 0x3:
        type = plistdetail::kDateType;
        if (!appendDateText(scratch_, std::bit_cast<double>(readBigEndian(c, 8))))
            return fail(Fault::BadText, o.content);
        break;
    case 0x4:
        type = plistdetail::kDataType;
        appendBase64(scratch_, c, o.count);
        break;
    case 0x8: {
        type = plistdetail::kUidType;
        char buf[24];
        scratch_ = platform::decimal(readBigEndian(c, static_cast<unsigned>(o.count)), buf);
        break;
    }
    default:  // 0x5, 0x6
        type = plistdetail::kStringType;
        if (!plainString(o, text)) return false;
        if (needsValueEscape(text)) {
            appendValueText(scratch_, text);
            text = scratch_;
        }
        break;
    }
    if (!text.data()) text = scratch_;
    if (text.size() > UINT32_MAX || !budget_.spend(text.size()) ||
        !budget_.buffer(buffersPaid_, scratch_.capacity() + plain_.capacity()))
        return fail(Fault::TooLarge, o.content);
    const std::string_view kept = TreeAccess::keep(node, text);
    cached = Text{kept.data(), static_cast<std::uint32_t>(kept.size()), type};
    out = cached;
    return true;
}

bool BinaryReader::keyOf(plistDict& node, std::uint64_t index, TreeAccess::Key& key) {
    if (index >= objects_) return fail(Fault::OutsideFile, table_);
    Text& cached = keys_[index];
    if (!cached.data) {
        Object o;
        if (!object(index, o)) return false;
        const unsigned kind = o.marker >> 4;
        if (kind != 0x5 && kind != 0x6) return fail(Fault::UnknownMarker, o.content);  // keys are strings
        std::string_view text;
        if (!plainString(o, text)) return false;
        if (needsKeyEscape(text)) {
            scratch_.clear();
            appendKeyText(scratch_, text);
            text = scratch_;
        }
        TreeAccess::Key kept;
        if (text.size() > UINT32_MAX || !keyPool_.intern(node, text, kept)) return fail(Fault::TooLarge, o.content);
        cached = Text{kept.text.data(), static_cast<std::uint32_t>(kept.text.size()), kept.hash};
    }
    key = TreeAccess::Key{cached.view(), cached.tag};
    return true;
}

bool BinaryReader::mayEnter(std::uint64_t index, const Object& o, std::size_t keyBytes) {
    if (onPath_[index]) return fail(Fault::Cycle, o.content);
    if (stack_.size() >= static_cast<std::size_t>(kMaxDepth)) return fail(Fault::TooDeep, o.content);
    if (!budget_.container(keyBytes)) return fail(Fault::TooLarge, o.content);
    // Every member is an entry at least, and an array's members each need a key.
    const bool array = (o.marker >> 4) == 0xA;
    const std::uint64_t members = o.count * plistdetail::ReadBudget::kEntryBytes;
    return budget_.ahead(members + (array ? indexKeys_.costOf(o.count) : 0)) || fail(Fault::TooLarge, o.content);
}

void BinaryReader::enter(plistDict& node, std::uint64_t index, const Object& o) {
    TreeAccess::reserve(node, std::min(o.count, budget_.entriesLeft()));
    // An array's keys at once, rather than room that doubles as they come. Paid ahead already.
    if ((o.marker >> 4) == 0xA) (void)indexKeys_.reserve(std::min(o.count, budget_.entriesLeft()));
    onPath_[index] = 1;
    stack_.push_back(Frame{&node, index, o.content, o.count, 0, (o.marker >> 4) == 0xD});
}

// One member: a scalar entry, or a container entry whose members wait on the stack.
bool BinaryReader::emit(plistDict& node, TreeAccess::Key key, std::uint64_t index) {
    Object o;
    // A scalar converted before was checked then: its text is all another use of it needs.
    if (index < objects_ && values_[index].data) {
        if (!budget_.entry(0)) return object(index, o) && fail(Fault::TooLarge, o.content);
        const Text& text = values_[index];
        TreeAccess::appendScalar(node, key, text.tag, text.view());
        return true;
    }
    if (!object(index, o)) return false;
    const unsigned kind = o.marker >> 4;
    if (kind == 0xA || kind == 0xD) {
        if (!mayEnter(index, o, key.text.size())) return false;
        enter(TreeAccess::appendContainer(node, key, kind == 0xA), index, o);
        return true;
    }
    Text text;
    if (!scalarText(node, index, o, text)) return false;
    if (!budget_.entry(0)) return fail(Fault::TooLarge, o.content);
    TreeAccess::appendScalar(node, key, text.tag, text.view());
    return true;
}

BinaryReader::TextTable BinaryReader::textTable(std::uint64_t count) {
    // Text is an aggregate: all-zero bytes are its unconverted state.
    TextTable table(static_cast<Text*>(std::calloc(count, sizeof(Text))));
    if (table) platform::preferHugePages(table.get(), count * sizeof(Text));
    return table;
}

bool BinaryReader::start() {
    if (!readTrailer()) return false;
    // The tables by object: a text for its value, one for its key, whether it is on the path.
    if (!budget_.spend(objects_ * (2 * sizeof(Text) + 1))) return fail(Fault::TooLarge, size_ - kTrailerSize + 8);
    values_ = textTable(objects_);
    keys_ = textTable(objects_);
    if (!values_ || !keys_) throw std::bad_alloc();
    onPath_.assign(objects_, 0);
    return true;
}

bool BinaryReader::read(plistDict& holder) {
    if (!start()) return false;
    holder.isArray = true;
    TreeAccess::Key rootKey;
    if (!indexKeys_.at(holder, 0, rootKey)) return fail(Fault::TooLarge, 0);
    return emit(holder, rootKey, top_) && members();
}

bool BinaryReader::readDict(plistDict& node) {
    Object o;
    if (!start() || !object(top_, o)) return false;
    if ((o.marker >> 4) != 0xD) return fail(Fault::NotADictionary, o.at);
    if (!mayEnter(top_, o, 0)) return false;
    enter(node, top_, o);
    return members();
}

// The members of the containers on the stack, each container's in order.
bool BinaryReader::members() {
    while (!stack_.empty()) {
        Frame& f = stack_.back();
        if (f.next == f.count) {
            onPath_[f.object] = 0;
            if (f.dict) TreeAccess::keepLaterOfEqualKeys(*f.node, ++serial_);
            stack_.pop_back();
            continue;
        }
        const std::uint64_t i = f.next++;
        plistDict& node = *f.node;  // f is not used once emit may have pushed
        TreeAccess::Key key;
        std::uint64_t value;
        if (f.dict) {
            if (!keyOf(node, refAt(f.refs + i * refSize_), key)) return false;
            value = refAt(f.refs + (f.count + i) * refSize_);
        } else {
            if (!indexKeys_.at(node, i, key)) return fail(Fault::TooLarge, f.refs);
            value = refAt(f.refs + i * refSize_);
        }
        if (!emit(node, key, value)) return false;
    }
    return true;
}

// ---------------------------------------------------------------------------------------------
// Writing

class BinaryWriter {
public:
    bool write(const plistDict& holder, std::string& out);
    // node's entries as the root dictionary.
    bool writeDict(const plistDict& node, std::string& out);
    Fault fault() const { return fault_; }

private:
    bool fail(Fault fault) {
        if (fault_ == Fault::None) fault_ = fault;
        return false;
    }
    Fault fault_ = Fault::None;
    enum class Kind : std::uint8_t { Scalar, Array, Dict };
    struct Object {
        std::uint64_t start;  // Scalar: position in the pool; containers: position in refs_
        std::uint64_t count;  // Scalar: encoded size; containers: members
        Kind kind;
    };
    struct Pending {
        const plistDict* node;  // null: a container whose child is missing, written empty
        std::uint32_t index;
        int depth;
    };

    // The index of the scalar just encoded at pool_[start, end): an equal one written before,
    // or a new object.
    std::uint32_t share(std::size_t start);
    // scalar() by way of the texts met last: a tree read from a file holds one text for a key or
    // value many entries share, found again here by where it lies without encoding or hashing it.
    bool shared(std::uint32_t typeId, std::string_view text, std::uint32_t& index);
    bool scalar(std::uint32_t typeId, std::string_view value, std::uint32_t& index);
    bool string(std::string_view text, std::uint32_t& index);
    std::uint32_t container(const plistDict* child, bool dict, int depth);
    // Room for the objects and references of the tree below top, made once rather than grown.
    void reserveFor(const plistDict& top);
    // The containers queued so far and all below them, then the whole file.
    bool finish(std::string& out);
    void appendInteger(Integer v);

    std::string pool_;
    std::vector<Object> objects_;
    std::vector<std::uint32_t> refs_;
    std::vector<Pending> queue_;
    struct Slot {
        std::uint32_t hash = 0;
        std::uint32_t index = 0;  // object index + 1; 0 is empty
    };
    std::vector<Slot> slots_ = std::vector<Slot>(1024);
    std::size_t used_ = 0;
    // One place per position, a text met later taking it over: no probing and no growth, so no
    // set of texts costs more than one look each. The multiplier is the process's own.
    struct Seen {
        const char* data = nullptr;
        std::size_t size = 0;
        std::uint32_t typeId = 0;
        std::uint32_t index = 0;
    };
    static constexpr int kSeenBits = 16;
    std::vector<Seen> seen_ = std::vector<Seen>(std::size_t{1} << kSeenBits);
    const std::uint64_t seenFactor_ = keyedhash::processKey().k1 | 1;
    std::string plain_;
    std::string units_;
};

// Keyed: the values of a file read earlier must not be able to share one hash.
std::uint32_t hashBytes(std::string_view s) { return static_cast<std::uint32_t>(keyedhash::hashBytes(s)); }

std::uint32_t BinaryWriter::share(std::size_t start) {
    const std::string_view encoded(pool_.data() + start, pool_.size() - start);
    const std::uint32_t hash = hashBytes(encoded);
    std::size_t mask = slots_.size() - 1;
    for (std::size_t s = hash & mask;; s = (s + 1) & mask) {
        const Slot& slot = slots_[s];
        if (slot.index == 0) break;
        if (slot.hash != hash) continue;  // before the object is looked at: that is a cache miss
        const Object& o = objects_[slot.index - 1];
        if (o.count == encoded.size() && std::memcmp(pool_.data() + o.start, encoded.data(), encoded.size()) == 0) {
            pool_.resize(start);
            return slot.index - 1;
        }
    }
    const auto index = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(Object{start, encoded.size(), Kind::Scalar});
    if (2 * (used_ + 1) > slots_.size()) {
        std::vector<Slot> bigger(slots_.size() * 2);
        mask = bigger.size() - 1;
        for (const Slot& old : slots_) {
            if (old.index == 0) continue;
            std::size_t s = old.hash & mask;
            while (bigger[s].index != 0) s = (s + 1) & mask;
            bigger[s] = old;
        }
        slots_.swap(bigger);
    }
    std::size_t s = hash & mask;
    while (slots_[s].index != 0) s = (s + 1) & mask;
    slots_[s] = Slot{hash, index + 1};
    ++used_;
    return index;
}

// Unsigned in 1, 2 or 4 bytes where it fits, signed in 8, and above 2^63 in 16 with the high
// half zero: the sizes Apple's writer uses.
void BinaryWriter::appendInteger(Integer v) {
    if (v.negative || v.bits > 0xFFFFFFFFu) {
        const bool wide = !v.negative && (v.bits >> 63);
        pool_.push_back(static_cast<char>(wide ? 0x14 : 0x13));
        if (wide) appendBigEndian(pool_, 0, 8);
        appendBigEndian(pool_, v.bits, 8);
        return;
    }
    const unsigned n = bytesFor(v.bits);
    pool_.push_back(static_cast<char>(0x10 | std::countr_zero(n)));
    appendBigEndian(pool_, v.bits, n);
}

// A key or a string value, its entities decoded (a key holds them all, a value only "&"):
// ASCII when every byte is, else UTF-16BE.
bool BinaryWriter::string(std::string_view text, std::uint32_t& index) {
    std::string_view plain = text;
    if (text.find('&') != std::string_view::npos) {
        plain_.clear();
        if (!appendPlain(plain_, text)) return fail(Fault::BadText);
        plain = plain_;
    }
    const std::size_t start = pool_.size();
    if (isAscii(plain.data(), plain.size())) {
        appendCount(pool_, 0x5, plain.size());
        pool_.append(plain);
    } else {
        units_.clear();
        const std::int64_t units = appendUtf8AsUtf16(units_, plain);
        if (units < 0) return fail(Fault::BadText);
        appendCount(pool_, 0x6, static_cast<std::uint64_t>(units));
        pool_.append(units_);
    }
    index = share(start);
    return true;
}

bool BinaryWriter::scalar(std::uint32_t typeId, std::string_view value, std::uint32_t& index) {
    using plistdetail::ElementKind;
    const ElementKind kind = plistdetail::kindOf(typeId);
    const std::size_t start = pool_.size();
    if (kind == ElementKind::Boolean) {
        pool_.push_back(casefold::equalsFold(value, "true") ? '\x09' : '\x08');
    } else if (kind == ElementKind::Uid) {
        // In 1, 2, 4 or 8 bytes, as the number needs.
        Integer v;
        if (!parseInteger(value, v) || v.negative) return fail(Fault::BadText);
        const unsigned n = bytesFor(v.bits);
        pool_.push_back(static_cast<char>(0x80 | (n - 1)));
        appendBigEndian(pool_, v.bits, n);
    } else if (kind == ElementKind::Data) {
        plain_.clear();
        if (!appendFromBase64(plain_, value)) return fail(Fault::BadText);
        appendCount(pool_, 0x4, plain_.size());
        pool_.append(plain_);
    } else {
        // The library's own type names by their ids; other spellings by name.
        const std::string_view type = plistdetail::typeName(typeId);
        using casefold::equalsFold;
        const bool isString = typeId == plistdetail::kStringType || equalsFold(type, "string");
        if (isString) return string(value, index);
        double d = 0;
        Integer v;
        if (typeId == plistdetail::kIntegerType || equalsFold(type, "integer")) {
            if (!parseInteger(value, v)) return fail(Fault::BadText);
            appendInteger(v);
        } else if (equalsFold(type, "real") || equalsFold(type, "double")) {
            // "double" is the library's own name for a real (AppendDouble).
            if (!parseReal(value, d)) return fail(Fault::BadText);
            pool_.push_back('\x23');
            appendBigEndian(pool_, std::bit_cast<std::uint64_t>(d), 8);
        } else if (equalsFold(type, "date")) {
            if (!parseDate(value, d)) return fail(Fault::BadText);
            pool_.push_back('\x33');
            appendBigEndian(pool_, std::bit_cast<std::uint64_t>(d), 8);
        } else {
            return fail(Fault::UnknownMarker);  // a type the format does not have
        }
    }
    index = share(start);
    return true;
}

bool BinaryWriter::shared(std::uint32_t typeId, std::string_view text, std::uint32_t& index) {
    const auto at = reinterpret_cast<std::uintptr_t>(text.data());
    Seen& seen = seen_[(at * seenFactor_) >> (64 - kSeenBits)];
    if (seen.data == text.data() && seen.size == text.size() && seen.typeId == typeId && text.data()) {
        index = seen.index;
        return true;
    }
    if (!scalar(typeId, text, index)) return false;
    seen = Seen{text.data(), text.size(), typeId, index};
    return true;
}

std::uint32_t BinaryWriter::container(const plistDict* child, bool dict, int depth) {
    const auto index = static_cast<std::uint32_t>(objects_.size());
    objects_.push_back(Object{0, 0, dict ? Kind::Dict : Kind::Array});
    queue_.push_back(Pending{child, index, depth});
    return index;
}

void BinaryWriter::reserveFor(const plistDict& top) {
    // Each entry is one reference, two in a dictionary (its key's). Objects are fewer than
    // entries where keys are shared, as they nearly always are: room for one an entry, grown
    // if not. Growing these tables would copy them into fresh pages at each doubling; room
    // reserved beyond what is used is never touched.
    std::size_t entries = 0;
    std::size_t refs = 0;
    std::vector<const plistDict*> nodes{&top};
    while (!nodes.empty()) {
        const plistDict& node = *nodes.back();
        nodes.pop_back();
        const std::size_t n = TreeAccess::entryCount(node);
        entries += n;
        refs += node.isArray ? n : 2 * n;
        for (std::size_t i = 0; i < node.childCount(); ++i) nodes.push_back(&node.childAt(i));
    }
    refs_.reserve(refs);
    objects_.reserve(entries + 1);
}

bool BinaryWriter::write(const plistDict& holder, std::string& out) {
    if (TreeAccess::entryCount(holder) != 1) return fail(Fault::UnknownMarker);
    reserveFor(holder);
    // The root first, as object 0.
    {
        const TreeAccess::Entry root = TreeAccess::entryAt(holder, 0);
        const auto kind = plistdetail::kindOf(root.typeId);
        std::uint32_t index = 0;
        std::size_t cursor = 0;
        if (kind == plistdetail::ElementKind::Dict || kind == plistdetail::ElementKind::Array) {
            const plistDict* child = TreeAccess::childOf(holder, 0, cursor);
            container(child, kind == plistdetail::ElementKind::Dict, 1);
        } else if (!scalar(root.typeId, root.value, index)) {
            return false;
        }
    }
    return finish(out);
}

bool BinaryWriter::writeDict(const plistDict& node, std::string& out) {
    reserveFor(node);
    container(&node, true, 1);
    return finish(out);
}

bool BinaryWriter::finish(std::string& out) {
    for (std::size_t q = 0; q < queue_.size(); ++q) {
        const Pending pending = queue_[q];
        if (pending.depth > kMaxDepth) return fail(Fault::TooDeep);
        const bool dict = objects_[pending.index].kind == Kind::Dict;
        const std::size_t n = pending.node ? TreeAccess::entryCount(*pending.node) : 0;
        const std::size_t start = refs_.size();
        refs_.resize(start + (dict ? 2 * n : n));
        std::size_t cursor = 0;
        for (std::size_t i = 0; i < n; ++i) {
            const plistDict& node = *pending.node;
            const TreeAccess::Entry e = TreeAccess::entryAt(node, i);
            std::uint32_t index = 0;
            if (dict) {
                if (!shared(plistdetail::kStringType, e.key, index)) return false;
                refs_[start + i] = index;
            }
            const auto kind = plistdetail::kindOf(e.typeId);
            if (kind == plistdetail::ElementKind::Dict || kind == plistdetail::ElementKind::Array) {
                const plistDict* child = TreeAccess::childOf(node, i, cursor);
                index = container(child, kind == plistdetail::ElementKind::Dict, pending.depth + 1);
            } else if (!shared(e.typeId, e.value, index)) {
                return false;
            }
            refs_[start + (dict ? n + i : i)] = index;
        }
        objects_[pending.index].start = start;
        objects_[pending.index].count = n;
    }

    // Header, objects, offset table, trailer, written in place into room made for the most
    // they can take: the references are most of the file.
    const std::uint64_t count = objects_.size();
    const unsigned refSize = bytesFor(count - 1);
    const std::size_t most = kMagic.size() + pool_.size() + refs_.size() * refSize + count * (10 + 8) + kTrailerSize;
    out.clear();
    out.resize(most);
    char* const begin = out.data();
    char* p = begin;
    const auto put = [&p](std::uint64_t v, unsigned n) {
        constexpr bool little = std::endian::native == std::endian::little;
        switch (n) {  // the sizes references and offsets come in, each one store
        case 4: {
            auto w = static_cast<std::uint32_t>(v);
            if constexpr (little) w = __builtin_bswap32(w);
            std::memcpy(p, &w, 4);
            break;
        }
        case 8: {
            if constexpr (little) v = __builtin_bswap64(v);
            std::memcpy(p, &v, 8);
            break;
        }
        default:
            for (unsigned i = 0; i < n; ++i) p[i] = static_cast<char>((v >> (8 * (n - 1 - i))) & 0xFF);
        }
        p += n;
    };
    std::memcpy(p, kMagic.data(), kMagic.size());
    p += kMagic.size();
    std::vector<std::uint64_t> offsets(count);
    for (std::uint64_t i = 0; i < count; ++i) {
        const Object& o = objects_[i];
        offsets[i] = static_cast<std::uint64_t>(p - begin);
        if (o.kind == Kind::Scalar) {
            std::memcpy(p, pool_.data() + o.start, o.count);
            p += o.count;
            continue;
        }
        const unsigned char marker = o.kind == Kind::Dict ? 0xD : 0xA;
        if (o.count < 15) {
            *p++ = static_cast<char>(marker << 4 | o.count);
        } else {
            const unsigned n = bytesFor(o.count);
            *p++ = static_cast<char>(marker << 4 | 0xF);
            *p++ = static_cast<char>(0x10 | std::countr_zero(n));
            put(o.count, n);
        }
        const std::uint32_t* ref = refs_.data() + o.start;
        const std::uint32_t* const end = ref + (o.kind == Kind::Dict ? 2 * o.count : o.count);
        switch (refSize) {
        case 1:
            for (; ref != end; ++ref) *p++ = static_cast<char>(*ref);
            break;
        case 2:
            for (; ref != end; ++ref, p += 2) {
                p[0] = static_cast<char>(*ref >> 8);
                p[1] = static_cast<char>(*ref);
            }
            break;
        case 4:
            for (; ref != end; ++ref) put(*ref, 4);
            break;
        default:
            for (; ref != end; ++ref) put(*ref, refSize);
            break;
        }
    }
    const auto table = static_cast<std::uint64_t>(p - begin);
    const unsigned offsetSize = bytesFor(offsets.empty() ? 0 : offsets.back());
    for (const std::uint64_t off : offsets) put(off, offsetSize);
    std::memset(p, 0, 6);
    p += 6;
    *p++ = static_cast<char>(offsetSize);
    *p++ = static_cast<char>(refSize);
    put(count, 8);
    put(0, 8);
    put(table, 8);
    out.resize(static_cast<std::size_t>(p - begin));
    return true;
}

}  // namespace

bool isBinary(std::string_view bytes) { return bytes.substr(0, 6) == kMagic.substr(0, 6); }

bool readBinary(std::string_view bytes, plistDict& holder, ReadError* error, ReadStats* stats) {
    BinaryReader reader(bytes);
    const bool ok = reader.read(holder);
    if (!ok && error) *error = reader.error();
    if (stats) *stats = reader.stats();
    return ok;
}

bool writeBinary(const plistDict& holder, std::string& out, Fault* fault) {
    BinaryWriter writer;
    const bool ok = writer.write(holder, out);
    if (!ok && fault) *fault = writer.fault();
    return ok;
}

bool readBinaryDict(std::string_view bytes, plistDict& node, ReadError* error, ReadStats* stats) {
    BinaryReader reader(bytes);
    const bool ok = reader.readDict(node);
    if (!ok && error) *error = reader.error();
    if (stats) *stats = reader.stats();
    return ok;
}

bool writeBinaryDict(const plistDict& node, std::string& out, Fault* fault) {
    BinaryWriter writer;
    const bool ok = writer.writeDict(node, out);
    if (!ok && fault) *fault = writer.fault();
    return ok;
}

}  // namespace plistcodec
