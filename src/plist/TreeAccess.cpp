#include "TreeAccess.h"

#include "FoldedIndex.h"
#include "TreeArena.h"
#include "TypeNames.h"
#include "plistDict.h"

namespace plistdetail {

std::string_view TreeAccess::keep(plistDict& node, std::string_view text) { return node.arena().store(text); }

TreeAccess::Key TreeAccess::keepKey(plistDict& node, std::string_view text) {
    return Key{keep(node, text), FoldedIndex::hash32(text)};
}

void TreeAccess::reserve(plistDict& node, std::size_t entries) { node.reserveEntries(entries); }

void TreeAccess::appendScalar(plistDict& node, Key key, std::uint32_t typeId, std::string_view value) {
    plistDict::Entry& e = node.entries_.emplace_back();
    e.keyData = key.text.data();
    e.keySize = static_cast<std::uint32_t>(key.text.size());
    e.keyHash = key.hash;
    e.typeId = typeId;
    e.valueData = value.data();
    e.valueSize = value.size();
    e.hasValue = true;
    node.indexLastEntry();
}

plistDict& TreeAccess::appendContainer(plistDict& node, Key key, bool array) {
    plistDict::Entry& e = node.entries_.emplace_back();
    e.keyData = key.text.data();
    e.keySize = static_cast<std::uint32_t>(key.text.size());
    e.keyHash = key.hash;
    e.typeId = array ? kArray : kDict;
    node.indexLastEntry();
    return node.attachChild(key.text, array);
}

std::size_t TreeAccess::entryCount(const plistDict& node) { return node.entries_.size(); }

TreeAccess::Entry TreeAccess::entryAt(const plistDict& node, std::size_t i) {
    const plistDict::Entry& e = node.entries_[i];
    return Entry{e.key(), e.typeId, e.value()};
}

const plistDict* TreeAccess::childOf(const plistDict& node, std::size_t i, std::size_t& cursor) {
    const std::string_view key = node.entries_[i].key();
    // Trees made here hold their children in entry order; any other tree is searched by name,
    // as the XML writer does.
    if (cursor < node.children.size() && node.childrenNames[cursor] == key) return node.children[cursor++].get();
    const std::int64_t pos = node.firstChildNamed(key);
    return pos < 0 ? nullptr : node.children[static_cast<std::size_t>(pos)].get();
}

}  // namespace plistdetail
