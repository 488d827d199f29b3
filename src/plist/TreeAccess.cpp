#include "TreeAccess.h"

#include "ElementKinds.h"
#include "EntryTable.h"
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

bool IndexKeys::at(plistDict& node, std::uint64_t i, TreeAccess::Key& key) {
    while (keys_.size() <= i) {
        char digits[24];
        const std::string_view text = platform::decimal(keys_.size(), digits);
        if (!budget_.spend(sizeof(KeyText) + text.size())) return false;
        keys_.push_back(TreeAccess::keepKey(node, text));
    }
    key = keys_[i];
    return true;
}

std::uint64_t IndexKeys::costOf(std::uint64_t count) const {
    // Each new key holds one digit at least.
    return count <= keys_.size() ? 0 : (count - keys_.size()) * (sizeof(KeyText) + 1);
}

}  // namespace plistdetail
