// The document's search: value texts that contain a text, found one at a time in a depth-first
// walk. Each node remembers per key which entries were reported, so FindNext needs no position of
// its own. The walk positions live in the nodes too (the key walk), so the depth-first walk keeps
// only a stack of nodes, never the machine stack: a tree built through the API nests as deep as
// its builder likes.
//
// An empty search text matches nothing: every text contains it, so it would find everything and
// tell nothing. FindNext with a text other than the last one's starts over with it and keeps it
// as the last text, so further FindNext calls go on through its matches and a loop of FindNext
// until false ends.
#include "plistDocument.h"

#include "CaseFold.h"
#include "ElementKinds.h"

#include <vector>

namespace {

// Walks the keys of start and of every container below it, depth first, in key order; visit
// is called for each scalar key and ends the walk by returning true.
template <class Visit>
bool walkScalars(plistDict& start, Visit visit) {
    std::vector<plistDict*> stack{&start};
    start.MoveFirst();
    while (!stack.empty()) {
        plistDict& node = *stack.back();
        const std::string key = node.eof ? std::string() : node.CurrentKey();
        if (node.eof) {  // this node's walk is over (or it has no keys)
            stack.pop_back();
            if (!stack.empty()) stack.back()->MoveNext();
            continue;
        }
        if (plistdetail::isContainer(node.GetType(key))) {
            plistDict& c = node.child(key);
            c.MoveFirst();
            stack.push_back(&c);
            continue;
        }
        if (visit(node, key)) return true;
        node.MoveNext();
    }
    return false;
}

}  // namespace

bool plist::Find(std::string_view text) {
    foundDict = nullptr;
    foundKey.clear();
    foundValue.clear();
    foundType.clear();
    ClearSearch(*root);
    lastSearch = text;
    return ReadStructure(*root, text);
}

bool plist::FindNext(std::string_view text) {
    if (!casefold::equalsFold(text, lastSearch)) {  // texts compare ignoring case, as matches do
        ClearSearch(*root);
        lastSearch = text;
    }
    return ReadStructure(*root, text);
}

void plist::ClearSearch(plistDict& node) {
    walkScalars(node, [](plistDict& n, const std::string& key) {
        n.searched.set(key, false);
        return false;
    });
}

bool plist::ReadStructure(plistDict& node, std::string_view text) {
    return walkScalars(node, [&](plistDict& n, const std::string& key) {
        std::string value = n.GetValue(key);
        if (!casefold::containsFold(value, text)) return false;
        if (!n.searched.hasKey(key)) n.searched.set(key, false);
        if (n.searched.value(key)) return false;
        foundDict = &n;
        foundKey = key;
        foundValue = std::move(value);
        foundType = n.GetType(key);
        n.searched.set(key, true);
        return true;
    });
}

void plist::forgetFoundIn(const plistDict& subtree) {
    for (const plistDict* n = foundDict; n; n = n->parent) {
        if (n == &subtree) {
            foundDict = nullptr;
            return;
        }
    }
}
