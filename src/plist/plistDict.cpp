#include "plistDict.h"

#include "CaseFold.h"
#include "FoldedIndex.h"
#include "TreeArena.h"
#include "TypeNames.h"
#include "platform/Platform.h"
#include "plistDocument.h"

#include <charconv>
#include <new>

using casefold::equalsFold;

// ---------------------------------------------------------------------------------------------
// The three maps

bool plistDict::TypesMap::hasKey(std::string_view key) const { return node_.findEntry(key) >= 0; }

std::optional<std::string_view> plistDict::TypesMap::lookup(std::string_view key) const {
    const std::int64_t i = node_.findEntry(key);
    if (i < 0) return std::nullopt;
    return node_.entries_[static_cast<std::size_t>(i)].type();
}

std::string plistDict::TypesMap::value(std::string_view key) const {
    const auto t = lookup(key);
    return t ? std::string(*t) : std::string();
}

void plistDict::TypesMap::set(std::string_view key, std::string_view type) { node_.setType(node_.entryFor(key), type); }

void plistDict::TypesMap::remove(std::string_view key) {
    const std::int64_t i = node_.findEntry(key);
    if (i < 0) return;
    const Entry& e = node_.entries_[static_cast<std::size_t>(i)];
    // The value and the flag are maps of their own: they outlive the type.
    if (e.hasValue || e.searched >= 0) {
        Aside aside{std::string(e.key()), std::nullopt, e.searched};
        if (e.hasValue) aside.value = std::string(e.value());
        node_.asides_.push_back(std::move(aside));
    }
    node_.eraseEntry(static_cast<std::size_t>(i));
}

int plistDict::TypesMap::count() const { return static_cast<int>(node_.entries_.size()); }

std::string_view plistDict::TypesMap::key(int i) const { return node_.entries_[static_cast<std::size_t>(i)].key(); }

bool plistDict::ValuesMap::hasKey(std::string_view key) const { return lookup(key).has_value(); }

std::optional<std::string_view> plistDict::ValuesMap::lookup(std::string_view key) const {
    const std::int64_t i = node_.findEntry(key);
    if (i >= 0) {
        const Entry& e = node_.entries_[static_cast<std::size_t>(i)];
        if (!e.hasValue) return std::nullopt;
        return e.value();
    }
    const Aside* a = node_.findAside(key);
    if (a && a->value) return std::string_view(*a->value);
    return std::nullopt;
}

std::string plistDict::ValuesMap::value(std::string_view key) const {
    const auto v = lookup(key);
    return v ? std::string(*v) : std::string();
}

void plistDict::ValuesMap::set(std::string_view key, std::string_view text) {
    const std::int64_t i = node_.findEntry(key);
    if (i >= 0)
        node_.setValue(node_.entries_[static_cast<std::size_t>(i)], text);
    else
        node_.asideFor(key).value = std::string(text);
}

void plistDict::ValuesMap::remove(std::string_view key) {
    const std::int64_t i = node_.findEntry(key);
    if (i >= 0) {
        Entry& e = node_.entries_[static_cast<std::size_t>(i)];
        e.valueData = "";
        e.valueSize = 0;
        e.hasValue = false;
    } else if (Aside* a = node_.findAside(key)) {
        a->value.reset();
        node_.dropAsideIfEmpty(key);
    }
}

bool plistDict::SearchedMap::hasKey(std::string_view key) const {
    const std::int64_t i = node_.findEntry(key);
    if (i >= 0) return node_.entries_[static_cast<std::size_t>(i)].searched >= 0;
    const Aside* a = node_.findAside(key);
    return a && a->searched >= 0;
}

bool plistDict::SearchedMap::value(std::string_view key) const {
    const std::int64_t i = node_.findEntry(key);
    if (i >= 0) return node_.entries_[static_cast<std::size_t>(i)].searched > 0;
    const Aside* a = node_.findAside(key);
    return a && a->searched > 0;
}

void plistDict::SearchedMap::set(std::string_view key, bool flag) {
    const std::int64_t i = node_.findEntry(key);
    if (i >= 0)
        node_.entries_[static_cast<std::size_t>(i)].searched = flag ? 1 : 0;
    else
        node_.asideFor(key).searched = flag ? 1 : 0;
}

void plistDict::SearchedMap::remove(std::string_view key) {
    const std::int64_t i = node_.findEntry(key);
    if (i >= 0) {
        node_.entries_[static_cast<std::size_t>(i)].searched = -1;
    } else if (Aside* a = node_.findAside(key)) {
        a->searched = -1;
        node_.dropAsideIfEmpty(key);
    }
}

// ---------------------------------------------------------------------------------------------
// Entry storage

std::int64_t plistDict::findEntry(std::string_view key, std::uint32_t hash) const {
    if (entryIndex_) return entryIndex_->first(key, hash, [this](std::size_t i) { return entries_[i].key(); });
    // Small nodes are scanned: length and hash settle nearly every mismatch.
    if (!(keyBits_ & keyBit(hash))) return -1;
    for (std::size_t i = 0; i < entries_.size(); ++i) {
        const Entry& e = entries_[i];
        if (e.keyHash == hash && e.keySize == key.size() && equalsFold(e.key(), key))
            return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::int64_t plistDict::findEntry(std::string_view key) const {
    return findEntry(key, plistdetail::FoldedIndex::hash32(key));
}

plistdetail::TreeArena& plistDict::arena() {
    if (!arena_) arena_ = std::make_shared<plistdetail::TreeArena>();
    return *arena_;
}

void* plistDict::allocateInArena(std::size_t size, std::size_t align) { return arena().allocate(size, align); }

void plistDict::setValue(Entry& e, std::string_view text) {
    const std::string_view kept = arena().store(text);
    e.valueData = kept.data();
    e.valueSize = kept.size();
    e.hasValue = true;
}

void plistDict::setType(Entry& e, std::string_view type) { e.typeId = plistdetail::internType(type); }

std::string_view plistDict::Entry::type() const { return plistdetail::typeName(typeId); }

plistDict::Entry& plistDict::entryFor(std::string_view key) {
    const std::uint32_t hash = plistdetail::FoldedIndex::hash32(key);
    const std::int64_t found = findEntry(key, hash);
    if (found >= 0) return entries_[static_cast<std::size_t>(found)];
    const std::string_view kept = arena().store(key);
    Entry& e = entries_.emplace_back();
    e.keyData = kept.data();
    e.keySize = static_cast<std::uint32_t>(kept.size());
    e.keyHash = hash;
    if (!asides_.empty()) {
        for (auto it = asides_.begin(); it != asides_.end(); ++it) {
            if (!equalsFold(it->key, key)) continue;
            if (it->value) setValue(e, *it->value);
            e.searched = it->searched;
            asides_.erase(it);
            break;
        }
    }
    indexLastEntry();
    return entries_.back();
}

void plistDict::indexLastEntry() {
    const Entry& e = entries_.back();
    keyBits_ |= keyBit(e.keyHash);
    const auto nameAt = [this](std::size_t i) { return entries_[i].key(); };
    if (entryIndex_) {
        entryIndex_->add(static_cast<std::uint32_t>(entries_.size() - 1), e.key(), e.keyHash, nameAt);
    } else if (entries_.size() >= plistdetail::FoldedIndex::kMinSize) {
        entryIndex_ = std::make_unique<plistdetail::FoldedIndex>();
        entryIndex_->build(entries_.size(), nameAt);
    }
}

plistDict::Aside* plistDict::findAside(std::string_view key) {
    for (Aside& a : asides_) {
        if (equalsFold(a.key, key)) return &a;
    }
    return nullptr;
}

const plistDict::Aside* plistDict::findAside(std::string_view key) const {
    for (const Aside& a : asides_) {
        if (equalsFold(a.key, key)) return &a;
    }
    return nullptr;
}

plistDict::Aside& plistDict::asideFor(std::string_view key) {
    if (Aside* a = findAside(key)) return *a;
    Aside& a = asides_.emplace_back();
    a.key = key;
    return a;
}

void plistDict::dropAsideIfEmpty(std::string_view key) {
    for (auto it = asides_.begin(); it != asides_.end(); ++it) {
        if (equalsFold(it->key, key)) {
            if (!it->value && it->searched < 0) asides_.erase(it);
            return;
        }
    }
}

void plistDict::eraseEntry(std::size_t pos) {
    entries_.erase(entries_.begin() + static_cast<std::ptrdiff_t>(pos));
    reindexEntries();
}

void plistDict::reindexEntries() {
    keyBits_ = 0;
    for (const Entry& e : entries_) keyBits_ |= keyBit(e.keyHash);
    if (entries_.size() >= plistdetail::FoldedIndex::kMinSize) {
        if (!entryIndex_) entryIndex_ = std::make_unique<plistdetail::FoldedIndex>();
        entryIndex_->build(entries_.size(), [this](std::size_t i) { return entries_[i].key(); });
    } else {
        entryIndex_.reset();
    }
}

void plistDict::clearTypesAndValues() {
    // `searched` is not part of what a load replaces: its flags stay, aside.
    for (Aside& a : asides_) a.value.reset();
    for (const Entry& e : entries_) {
        if (e.searched >= 0) asides_.push_back(Aside{std::string(e.key()), std::nullopt, e.searched});
    }
    std::erase_if(asides_, [](const Aside& a) { return a.searched < 0; });
    entries_.clear();
    keyBits_ = 0;
    entryIndex_.reset();
}

// ---------------------------------------------------------------------------------------------
// Children

void plistDict::ensureChildIndex() const {
    if (childrenNames.size() < plistdetail::FoldedIndex::kMinSize) return;
    if (childIndexStale_ || !childIndex_) {
        if (!childIndex_) childIndex_ = std::make_unique<plistdetail::FoldedIndex>();
        childIndex_->build(childrenNames.size(),
                           [this](std::size_t i) -> std::string_view { return childrenNames[i]; });
        childIndexStale_ = false;
    }
}

std::int64_t plistDict::firstChildNamed(std::string_view name) const {
    ensureChildIndex();
    if (childIndex_ && !childIndexStale_)
        return childIndex_->first(name, plistdetail::FoldedIndex::hash32(name),
                                  [this](std::size_t i) -> std::string_view { return childrenNames[i]; });
    for (std::size_t i = 0; i < childrenNames.size(); ++i) {
        if (equalsFold(childrenNames[i], name)) return static_cast<std::int64_t>(i);
    }
    return -1;
}

std::int64_t plistDict::nextChildNamed(std::size_t pos) const {
    ensureChildIndex();
    if (childIndex_ && !childIndexStale_) return childIndex_->next(static_cast<std::uint32_t>(pos));
    for (std::size_t i = pos + 1; i < childrenNames.size(); ++i) {
        if (equalsFold(childrenNames[i], childrenNames[pos])) return static_cast<std::int64_t>(i);
    }
    return -1;
}

plistDict::NodePtr plistDict::newChildNode(std::string_view childName, bool array) {
    plistdetail::TreeArena& a = arena();
    NodePtr node(new (a.allocate(sizeof(plistDict), alignof(plistDict))) plistDict());
    node->name = childName;
    node->isArray = array;
    node->parent = this;
    node->rootClass = rootClass;
    node->arena_ = arena_;
    return node;
}

plistDict& plistDict::attachChild(std::string_view childName, bool array) {
    childrenNames.emplace_back(childName);
    children.push_back(newChildNode(childName, array));
    if (childIndex_ && !childIndexStale_)
        childIndex_->add(static_cast<std::uint32_t>(childrenNames.size() - 1), childrenNames.back(),
                         plistdetail::FoldedIndex::hash32(childrenNames.back()),
                         [this](std::size_t i) -> std::string_view { return childrenNames[i]; });
    return *children.back();
}

// ---------------------------------------------------------------------------------------------
// Construction and structure

plistDict::plistDict() = default;

plistDict::~plistDict() {
    // Trees from files can be nested as deep as the file likes: tear them down from a list,
    // never by recursion on the machine stack.
    std::vector<NodePtr> pending;
    const auto take = [&pending](plistDict& n) {
        for (auto& c : n.children) pending.push_back(std::move(c));
        for (auto& c : n.detached_) pending.push_back(std::move(c));
        n.children.clear();
        n.detached_.clear();
    };
    take(*this);
    while (!pending.empty()) {
        NodePtr n = std::move(pending.back());
        pending.pop_back();
        take(*n);
    }
}

plistDict& plistDict::child(std::string_view childName) {
    const std::int64_t i = firstChildNamed(childName);
    if (i >= 0) return *children[static_cast<std::size_t>(i)];
    if (!types.hasKey(childName)) {
        AddChild(childName);
        return *children.back();
    }
    // A scalar entry holds the name: AddChild refuses (and records why). Callers expect a node
    // back, so hand out one that this node owns but that is not part of the tree.
    AddChild(childName);
    for (auto& d : detached_) {
        if (equalsFold(d->name, childName)) return *d;
    }
    detached_.push_back(newChildNode(childName, false));
    return *detached_.back();
}

plistDict* plistDict::index(std::int32_t n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    const std::int64_t i = firstChildNamed(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
    return i < 0 ? nullptr : children[static_cast<std::size_t>(i)].get();
}

void plistDict::AddChild(std::string_view childName) {
    SetError(false, "");
    if (types.hasKey(childName)) {
        SetError(true, "Child exists: " + std::string(childName) + " already exists");
        return;
    }
    types.set(childName, "dict");
    attachChild(childName, false);
    searched.set(childName, false);
}

bool plistDict::AddArray(std::string_view childName) {
    SetError(false, "");
    if (types.hasKey(childName)) {
        SetError(true, "Array exists: " + std::string(childName) + " already exists");
        return false;
    }
    types.set(childName, "array");
    attachChild(childName, true);
    searched.set(childName, false);
    return true;
}

bool plistDict::Exists(std::string_view key) const { return types.hasKey(key); }

std::int32_t plistDict::count() const { return static_cast<std::int32_t>(entries_.size()); }

std::string plistDict::GetType(std::string_view key) const { return types.value(key); }

bool plistDict::TypeOK(std::string_view key) {
    const auto t = types.lookup(key);
    if (t && (equalsFold(*t, "dict") || equalsFold(*t, "array"))) {
        if (rootClass) SetError(true, "Illegal Type: " + std::string(key) + " is a " + std::string(*t));
        return false;
    }
    return true;
}

int plistDict::CheckType(std::string_view key, std::string_view typeName) {
    SetError(false, "");
    const auto t = types.lookup(key);
    if (!t) return 2;
    if (equalsFold(*t, typeName)) return 1;
    SetError(true, "Type Mismatch: " + std::string(key) + " is a " + std::string(*t));
    return 0;
}

bool plistDict::CheckArray() {
    SetError(false, "");
    if (!isArray) {
        SetError(true, name + " is not an array");
        return false;
    }
    return true;
}

std::string plistDict::MakeTwo(std::int32_t n) {
    char buf[16];
    const auto r = std::to_chars(buf, buf + sizeof buf, n);
    std::string s(buf, r.ptr);
    return n < 10 ? "0" + s : s;
}

void plistDict::SetError(bool isError, std::string_view message) {
    if (!rootClass) return;
    rootClass->error = isError;
    rootClass->errorMessage = message;
    if (isError && rootClass->debug) {
        platform::Alert alert;
        alert.icon = platform::AlertIcon::Caution;
        alert.message = std::string(message);
        rootClass->messageBoxes().show(alert);
    }
}

// ---------------------------------------------------------------------------------------------
// Key walk

void plistDict::MoveFirst() {
    currentIndex = 0;
    eof = false;
}

void plistDict::MoveNext() {
    ++currentIndex;
    if (currentIndex > count() - 1) {
        currentIndex = 0;
        eof = true;
    }
}

void plistDict::MoveLast() { currentIndex = count() - 1; }

std::string plistDict::CurrentKey() {
    if (currentIndex < 0 || currentIndex > count() - 1) {
        eof = true;
        currentIndex = 0;
        return std::string();
    }
    return std::string(entries_[static_cast<std::size_t>(currentIndex)].key());
}
