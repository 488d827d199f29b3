/*
 * Implements one node of the property-list tree. Each node keeps a single entry table holding each
 * key's type, value text and search state, and the types, values and searched members are views
 * over that table, so a key added through one view is seen by the others. Child containers are
 * separate nodes made in the arena of the tree's top node and kept in children with a name index,
 * and addContainer creates the typed entry and the child node together. Errors reach rootClass
 * through SetError. A cursor (MoveFirst, MoveNext, CurrentKey) walks the keys in table order.
 */
#include "plistDict.h"

#include "CaseFold.h"
#include "DocumentAccess.h"
#include "ValueText.h"
#include "platform/Decimal.h"

#include <new>

using casefold::equalsFold;

// ---------------------------------------------------------------------------------------------
// The three maps, as views of the entry table

using plistdetail::SearchState;

bool plistDict::TypesMap::hasKey(std::string_view key) const { return node_.entries_.find(key) >= 0; }

std::optional<std::string_view> plistDict::TypesMap::lookup(std::string_view key) const {
    const std::int64_t i = node_.entries_.find(key);
    if (i < 0) return std::nullopt;
    return plistdetail::typeName(node_.entries_[static_cast<std::size_t>(i)].type());
}

// A missing key gives an empty string; use lookup to tell a missing key from an empty type name.
std::string plistDict::TypesMap::value(std::string_view key) const {
    const auto t = lookup(key);
    return t ? std::string(*t) : std::string();
}

// entryFor creates the entry for a new key, so setting a type is how a key enters the table.
void plistDict::TypesMap::set(std::string_view key, std::string_view type) {
    node_.entries_.entryFor(key).setType(plistdetail::internType(type));
}

void plistDict::TypesMap::remove(std::string_view key) { node_.entries_.removeType(key); }

// Counts every entry, containers and scalars alike, as count() and the key walk do.
int plistDict::TypesMap::count() const { return static_cast<int>(node_.entries_.size()); }

std::string_view plistDict::TypesMap::key(int i) const { return node_.entries_[static_cast<std::size_t>(i)].key(); }

// A key counts here only when its entry holds a value text, not merely because the entry exists as
// in TypesMap::hasKey.
bool plistDict::ValuesMap::hasKey(std::string_view key) const { return lookup(key).has_value(); }

std::optional<std::string_view> plistDict::ValuesMap::lookup(std::string_view key) const {
    return node_.entries_.valueOf(key);
}

std::string plistDict::ValuesMap::value(std::string_view key) const {
    const auto v = lookup(key);
    return v ? std::string(*v) : std::string();
}

void plistDict::ValuesMap::set(std::string_view key, std::string_view text) { node_.entries_.setValueOf(key, text); }

void plistDict::ValuesMap::remove(std::string_view key) { node_.entries_.removeValueOf(key); }

// The search state has three values; None stands for a key absent from this view.
bool plistDict::SearchedMap::hasKey(std::string_view key) const {
    return node_.entries_.searchStateOf(key) != SearchState::None;
}

bool plistDict::SearchedMap::value(std::string_view key) const {
    return node_.entries_.searchStateOf(key) == SearchState::True;
}

void plistDict::SearchedMap::set(std::string_view key, bool flag) {
    node_.entries_.setSearchStateOf(key, flag ? SearchState::True : SearchState::False);
}

// Resets the state to None instead of erasing the entry, so the key's type and value remain.
void plistDict::SearchedMap::remove(std::string_view key) { node_.entries_.setSearchStateOf(key, SearchState::None); }

// ---------------------------------------------------------------------------------------------
// Children

std::int64_t plistDict::firstChildNamed(std::string_view childName) const {
    return childIndex_.first(childrenNames, childName);
}

std::int64_t plistDict::nextChildNamed(std::size_t pos) const { return childIndex_.next(childrenNames, pos); }

plistDict::NodePtr plistDict::newChildNode(std::string_view childName, bool array) {
    plistdetail::TreeArena& a = *entries_.arena();
    // Built in place in the tree's arena. The child shares rootClass, so its errors are reported
    // to the same root as this node's.
    NodePtr node(new (a.allocate(sizeof(plistDict), alignof(plistDict))) plistDict(a));
    node->name = childName;
    node->isArray = array;
    node->parent = this;
    node->rootClass = rootClass;
    return node;
}

plistDict& plistDict::attachChild(std::string_view childName, bool array) {
    children.push_back(newChildNode(childName, array));
    childIndex_.added(childrenNames);
    return *children.back();
}

// ---------------------------------------------------------------------------------------------
// Construction and structure

// The top node of a tree owns the tree's arena; every node below it is made in that arena.
plistDict::plistDict() : extras_(std::make_unique<Extras>()) {
    // Only the top node makes an arena; nodes built with the arena constructor use their tree's
    // arena.
    extras_->ownArena = std::make_unique<plistdetail::TreeArena>();
    entries_.attach(*extras_->ownArena);
}

plistDict::plistDict(plistdetail::TreeArena& arena) { entries_.attach(arena); }

plistDict::~plistDict() {
    // A tree built through the API can be nested as deep as its builder likes: tear it down
    // from a list, never by recursion on the machine stack.
    std::vector<NodePtr> pending;
    const auto take = [&pending](plistDict& n) {
        for (auto& c : n.children) pending.push_back(std::move(c));
        n.children.clear();
        if (!n.extras_) return;
        for (auto& c : n.extras_->detached) pending.push_back(std::move(c));
        n.extras_->detached.clear();
    };
    // Each popped node has its children moved out before it is destroyed at the end of the
    // iteration, so its own destructor finds nothing to walk and never recurses.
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
    // Neither a child nor an entry has this name, so a new dictionary child is made and returned.
    if (!types.hasKey(childName)) {
        AddChild(childName);
        return *children.back();
    }
    // A scalar entry holds the name: AddChild refuses (and records why). Callers expect a node
    // back, so hand out one that this node owns but that is not part of the tree.
    AddChild(childName);
    if (!extras_) extras_ = std::make_unique<Extras>();
    // Detached nodes are matched ignoring case, so after a scalar "Size" exists, child("size") and
    // child("Size") return the same detached node.
    for (auto& d : extras_->detached) {
        if (equalsFold(d->name, childName)) return *d;
    }
    extras_->detached.push_back(newChildNode(childName, false));
    return *extras_->detached.back();
}

plistDict* plistDict::index(std::int32_t n) {
    // 24 bytes hold the decimal text of any 32-bit value; array elements are children named "0",
    // "1" and so on.
    char digits[24];
    const std::int64_t i = firstChildNamed(platform::decimal(n, digits));
    return i < 0 ? nullptr : children[static_cast<std::size_t>(i)].get();
}

void plistDict::AddChild(std::string_view childName) { addContainer(childName, false); }

bool plistDict::AddArray(std::string_view childName) { return addContainer(childName, true); }

bool plistDict::addContainer(std::string_view childName, bool array) {
    // The outcome is cleared first, so a success leaves no earlier error showing.
    SetError(false, "");
    // Any existing key refuses, scalar or container: adding "items" where a string "items" exists
    // fails and records "Child exists".
    if (types.hasKey(childName)) {
        SetError(true, (array ? "Array exists: " : "Child exists: ") + std::string(childName) + " already exists");
        return false;
    }
    entries_.entryFor(childName).setType(array ? plistdetail::kArrayType : plistdetail::kDictType);
    attachChild(childName, array);
    // A new container starts as not searched.
    searched.set(childName, false);
    return true;
}

bool plistDict::Exists(std::string_view key) const { return types.hasKey(key); }

std::int32_t plistDict::count() const { return static_cast<std::int32_t>(entries_.size()); }

std::string plistDict::GetType(std::string_view key) const { return types.value(key); }

std::optional<plistDict::ValueKind> plistDict::kindOf(std::string_view key) const {
    const auto t = types.lookup(key);
    if (!t) return std::nullopt;
    return plistdetail::valueKindOfName(*t);
}

std::optional<bool> plistDict::booleanValue(std::string_view key) const {
    if (kindOf(key) != ValueKind::Boolean) return std::nullopt;
    const std::string_view text = values.lookup(key).value_or(std::string_view());
    if (equalsFold(text, "true")) return true;
    if (equalsFold(text, "false")) return false;
    return std::nullopt;
}

std::optional<std::int64_t> plistDict::integerValue(std::string_view key) const {
    plistcodec::Integer v;
    if (kindOf(key) != ValueKind::Integer || !plistcodec::parseInteger(values.lookup(key).value_or(""), v))
        return std::nullopt;
    // Two's complement: a negative value, or one below 2^63, fits.
    if (v.negative != static_cast<bool>(v.bits >> 63)) return std::nullopt;
    return static_cast<std::int64_t>(v.bits);
}

bool plistDict::TypeOK(std::string_view key) {
    const auto t = types.lookup(key);
    if (t && plistdetail::isContainer(*t)) {
        // The error is recorded only when a root is set, but a container always makes this return
        // false.
        if (rootClass) SetError(true, "Illegal Type: " + std::string(key) + " is a " + std::string(*t));
        return false;
    }
    return true;
}

// Returns 2 when the key is missing, 1 when its type matches ignoring case, and 0 on a mismatch,
// which is also recorded as an error.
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

// 7 gives "07"; 12 gives "12".
std::string plistDict::MakeTwo(std::int32_t n) { return n < 10 ? "0" + platform::decimal(n) : platform::decimal(n); }

void plistDict::SetError(bool isError, std::string_view message) {
    // A node with no root records nothing and shows no alert.
    if (!rootClass) return;
    plistdetail::setOutcome(*rootClass, isError, message);
    if (isError) plistdetail::showDebugAlert(*rootClass, message);
}

// ---------------------------------------------------------------------------------------------
// Key walk

void plistDict::MoveFirst() {
    currentIndex = 0;
    eof = false;
}

void plistDict::MoveNext() {
    // Moving past the last key wraps the cursor to 0 and sets eof. On an empty table count() - 1
    // is -1, so the first MoveNext already sets eof.
    ++currentIndex;
    if (currentIndex > count() - 1) {
        currentIndex = 0;
        eof = true;
    }
}

// On an empty table this sets the cursor to -1, which CurrentKey treats as out of range.
void plistDict::MoveLast() { currentIndex = count() - 1; }

std::string plistDict::CurrentKey() {
    // An out-of-range cursor is reset to 0 with eof set, and an empty key is returned instead of
    // reading outside the table.
    if (currentIndex < 0 || currentIndex > count() - 1) {
        eof = true;
        currentIndex = 0;
        return std::string();
    }
    return std::string(entries_[static_cast<std::size_t>(currentIndex)].key());
}
