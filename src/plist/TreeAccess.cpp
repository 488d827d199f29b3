#include "TreeAccess.h"

#include "ElementKinds.h"
#include "EntryTable.h"
#include "KeyedHash.h"
#include "ReadBudget.h"
#include "platform/Decimal.h"
#include "plistDict.h"

namespace plistdetail {

namespace {

// A key made by keepKey: its text follows its size and hash in the arena (EntryTable.h).
const KeyText* storedKey(TreeAccess::Key key) { return reinterpret_cast<const KeyText*>(key.text.data()) - 1; }

}  // namespace

std::string_view TreeAccess::keep(plistDict& node, std::string_view text) { return node.entries_.arena()->store(text); }

TreeAccess::Key TreeAccess::keepKey(plistDict& node, std::string_view text) {
    const KeyText* key = node.entries_.keepKey(text);
    return Key{key->view(), key->hash};
}

void TreeAccess::reserve(plistDict& node, std::size_t entries) { node.entries_.reserve(entries); }

void TreeAccess::appendScalar(plistDict& node, Key key, std::uint32_t typeId, std::string_view value) {
    plistdetail::Entry& e = node.entries_.appendKey(storedKey(key));
    e.setType(typeId);
    // The value is kept in this tree's arena already: it lives as long as the entry.
    e.setLiteral(value);
}

plistDict& TreeAccess::appendContainer(plistDict& node, Key key, bool array) {
    plistdetail::Entry& e = node.entries_.appendKey(storedKey(key));
    e.setType(array ? kArrayType : kDictType);
    return node.attachChild(key.text, array);
}

std::size_t TreeAccess::entryCount(const plistDict& node) { return node.entries_.size(); }

TreeAccess::Entry TreeAccess::entryAt(const plistDict& node, std::size_t i) {
    const plistdetail::Entry& e = node.entries_[i];
    return Entry{e.key(), e.type(), e.value()};
}

const plistDict* TreeAccess::childOf(const plistDict& node, std::size_t i, std::size_t& cursor) {
    const std::string_view key = node.entries_[i].key();
    // Trees made here hold their children in entry order; any other tree is searched by name,
    // as the XML writer does.
    if (cursor < node.children.size() && node.children[cursor]->name == key) return node.children[cursor++].get();
    const std::int64_t pos = node.firstChildNamed(key);
    return pos < 0 ? nullptr : node.children[static_cast<std::size_t>(pos)].get();
}

void TreeAccess::keepLaterOfEqualKeys(plistDict& node, std::uint32_t serial) {
    EntryTable& entries = node.entries_;
    const std::size_t n = entries.size();
    bool repeated = false;
    for (std::size_t i = 0; i < n && !repeated; ++i) {
        const KeyText& k = entries[i].keyText();
        repeated = k.mark == serial;
        k.mark = serial;
    }
    if (!repeated) return;

    // Rare: a file that repeats a key in one dictionary. Each key's mark becomes one more than
    // its first position; that entry takes the type, value and child of each later one as it
    // comes. Nothing of the size of the node is made unless it has children: a file of millions
    // of one repeated key takes no more than it already holds.
    for (std::size_t i = 0; i < n; ++i) entries[i].keyText().mark = 0;
    const bool hasChildren = !node.children.empty();
    std::vector<plistDict::NodePtr> childAt(hasChildren ? n : 0);  // a tree a reader fills: in entry order
    std::size_t nextChild = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const plistdetail::Entry& e = entries[i];
        plistDict::NodePtr child;
        if (isContainer(kindOf(e.type())) && nextChild < node.children.size())
            child = std::move(node.children[nextChild++]);
        const KeyText& k = e.keyText();
        std::size_t first = i;
        if (k.mark == 0)
            k.mark = static_cast<std::uint32_t>(i + 1);
        else
            first = k.mark - 1;
        if (first != i) entries[first] = e;
        if (hasChildren) childAt[first] = std::move(child);  // an earlier one's child goes
    }
    // The first positions, in order.
    std::vector<plistDict::NodePtr> kept;
    std::size_t j = 0;
    for (std::size_t i = 0; i < n; ++i) {
        const KeyText& k = entries[i].keyText();
        if (k.mark != i + 1) continue;
        if (hasChildren && childAt[i]) kept.push_back(std::move(childAt[i]));
        entries[j++] = entries[i];
    }
    for (std::size_t i = 0; i < j; ++i) entries[i].keyText().mark = serial;
    entries.truncate(j);
    node.children = std::move(kept);
    node.childIndex_.invalidate();
}

bool KeyPool::intern(plistDict& node, std::string_view text, TreeAccess::Key& key) {
    const auto hash = static_cast<std::uint32_t>(keyedhash::hashBytes(text));
    if (2 * (used_ + 1) > slots_.size()) grow();
    const std::size_t mask = slots_.size() - 1;
    std::size_t s = hash & mask;
    for (; slots_[s].key; s = (s + 1) & mask) {
        if (slots_[s].hash != hash) continue;
        const auto* k = static_cast<const KeyText*>(slots_[s].key);
        if (k->view() == text) {
            key = TreeAccess::Key{k->view(), k->hash};
            return true;
        }
    }
    // The key's text and its share of the table, which is at most four slots a key.
    if (!budget_.spend(sizeof(KeyText) + text.size() + 4 * sizeof(Slot))) return false;
    key = TreeAccess::keepKey(node, text);
    slots_[s] = Slot{hash, reinterpret_cast<const KeyText*>(key.text.data()) - 1};
    ++used_;
    return true;
}

void KeyPool::grow() {
    std::vector<Slot> bigger(slots_.empty() ? 64 : slots_.size() * 2);
    const std::size_t mask = bigger.size() - 1;
    for (const Slot& old : slots_) {
        if (!old.key) continue;
        std::size_t s = old.hash & mask;
        while (bigger[s].key) s = (s + 1) & mask;
        bigger[s] = old;
    }
    slots_.swap(bigger);
}

bool IndexKeys::at(plistDict& node, std::uint64_t i, TreeAccess::Key& key) {
    while (keys_.size() <= i) {
        char digits[24];
        const std::string_view text = platform::decimal(keys_.size(), digits);
        if (!budget_.spend(sizeof(KeyText) + text.size())) return false;
        keys_.push_back(TreeAccess::keepKey(node, text));
        if (!payRoom()) return false;
    }
    key = keys_[i];
    return true;
}

std::uint64_t IndexKeys::costOf(std::uint64_t count) const {
    // Each new key holds one digit at least, and a place in keys_ beyond its room.
    if (count <= keys_.size()) return 0;
    const std::uint64_t room = count > keys_.capacity() ? count - keys_.capacity() : 0;
    return (count - keys_.size()) * (sizeof(KeyText) + 1) + room * sizeof(TreeAccess::Key);
}

bool IndexKeys::reserve(std::uint64_t count) {
    if (count <= keys_.capacity()) return true;
    if (!budget_.spend((count - paidRoom_) * sizeof(TreeAccess::Key))) return false;
    paidRoom_ = count;
    keys_.reserve(count);
    return payRoom();
}

bool IndexKeys::payRoom() {
    const std::uint64_t room = keys_.capacity();
    if (room <= paidRoom_) return true;
    if (!budget_.spend((room - paidRoom_) * sizeof(TreeAccess::Key))) return false;
    paidRoom_ = room;
    return true;
}

}  // namespace plistdetail
