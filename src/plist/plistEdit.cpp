// Tree edits: removing an entry (array elements renumbered), moving, copying and renaming
// entries, and a node's path for display. A container is copied by walking its keys with the key
// walk, from a stack of node pairs rather than by recursion: a tree built through the API nests as
// deep as its builder likes.
//
// A text given to Remove is an index when it is a whole decimal number: an optional "-" and
// digits, nothing else ("2", "-1"; not "+2", " 2", "2.0"); one beyond 32 bits is out of range.
//
// The source of a Move stays whenever anything of it was not copied (a setter refused because the
// destination holds the name with another type, a scalar there holds a container's name, or a
// part would land inside the source itself): nothing is lost, and the refusal is recorded. A Move
// onto itself (same dictionary, same name ignoring case) leaves the entry as it is. A container
// moved or copied into itself or below itself is refused with "Destination is inside <key>", as
// the copy would grow what it walks. An entry of a type outside the eight that have setters is
// copied by its text under its own type. Move removes its source by key in a dictionary, so a
// dictionary key that reads as a number ("5") moves too, and by index in an array, so the later
// elements close up.
//
// When array elements move down, the search flags stay with their keys (Remove leaves `searched`
// alone); values, types and child nodes move with the element.
#include "plistDict.h"

#include "platform/Decimal.h"

#include "CaseFold.h"
#include "DocumentAccess.h"
#include "ElementKinds.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using casefold::equalsFold;

namespace {

// The index a text names, or nothing when it is a key. Out of 32-bit range gives -1, which no
// element has.
std::optional<std::int32_t> indexIn(std::string_view text) {
    std::string_view digits = text;
    if (!digits.empty() && digits.front() == '-') digits.remove_prefix(1);
    if (digits.empty()) return std::nullopt;
    for (const char c : digits) {
        if (c < '0' || c > '9') return std::nullopt;
    }
    std::int64_t value = 0;
    const auto r = std::from_chars(text.data(), text.data() + text.size(), value);
    if (r.ec != std::errc() || value < std::numeric_limits<std::int32_t>::min() ||
        value > std::numeric_limits<std::int32_t>::max())
        return -1;
    return static_cast<std::int32_t>(value);
}

// How each known scalar type is read from the source and written to the destination, by its
// append into an array and by its setter into a dictionary. `stored` is the type the setter
// leaves when it wrote.
struct ScalarCopy {
    std::string_view type;
    std::string_view stored;
    void (*append)(plistDict& from, std::string_view key, plistDict& to);
    void (*set)(plistDict& from, std::string_view key, plistDict& to, std::string_view target);
};

const ScalarCopy kScalarCopies[] = {
    {"string", "string", [](plistDict& f, std::string_view k, plistDict& t) { t.AppendString(f.GetString(k)); },
     [](plistDict& f, std::string_view k, plistDict& t, std::string_view n) { t.SetString(n, f.GetString(k)); }},
    {"boolean", "boolean", [](plistDict& f, std::string_view k, plistDict& t) { t.AppendBoolean(f.GetBoolean(k)); },
     [](plistDict& f, std::string_view k, plistDict& t, std::string_view n) { t.SetBoolean(n, f.GetBoolean(k)); }},
    // A real appended to an array becomes a "double" element, as AppendDouble makes it.
    {"real", "real", [](plistDict& f, std::string_view k, plistDict& t) { t.AppendDouble(f.GetDouble(k)); },
     [](plistDict& f, std::string_view k, plistDict& t, std::string_view n) { t.SetDouble(n, f.GetDouble(k)); }},
    {"integer", "integer", [](plistDict& f, std::string_view k, plistDict& t) { t.AppendInteger(f.GetInteger(k)); },
     [](plistDict& f, std::string_view k, plistDict& t, std::string_view n) { t.SetInteger(n, f.GetInteger(k)); }},
    {"data", "data", [](plistDict& f, std::string_view k, plistDict& t) { t.AppendData(f.GetString(k)); },
     [](plistDict& f, std::string_view k, plistDict& t, std::string_view n) { t.SetData(n, f.GetString(k)); }},
    {"date", "date",
     [](plistDict& f, std::string_view k, plistDict& t) { t.AppendDate(f.GetDate(k).value_or(plistDate::now())); },
     [](plistDict& f, std::string_view k, plistDict& t, std::string_view n) {
         t.SetDate(n, f.GetDate(k).value_or(plistDate::now()));
     }},
};

const ScalarCopy* scalarCopyFor(std::string_view type) {
    for (const ScalarCopy& c : kScalarCopies) {
        if (equalsFold(c.type, type)) return &c;
    }
    return nullptr;
}

}  // namespace

// ---------------------------------------------------------------------------------------------
// Remove

void plistDict::Remove(std::int32_t index) { removeAt(index); }

void plistDict::Remove(std::string_view key) {
    if (const auto i = indexIn(key))
        removeAt(*i);
    else
        removeKey(key);
}

void plistDict::removeKey(std::string_view key) {
    if (!types.hasKey(key)) return;
    values.remove(key);
    types.remove(key);  // its search flag stays, aside
    for (std::size_t i = childrenNames.size(); i-- > 0;) {
        if (equalsFold(childrenNames[i], key)) {
            releaseChild(i);
            break;
        }
    }
}

void plistDict::removeAt(std::int32_t i) {
    if (!CheckArray()) return;
    const std::int32_t n = count();
    if (i < 0 || i > n - 1) {
        SetError(true, "Subscript out of range");
        return;
    }
    // Where every element from i on stands, before anything moves.
    struct Element {
        std::string key;
        std::int64_t entry;
        std::int64_t child;
        plistdetail::SearchState flag;
    };
    std::vector<Element> elements;
    elements.reserve(static_cast<std::size_t>(n - i));
    for (std::int32_t j = i; j < n; ++j) {
        std::string key = platform::decimal(j);
        const std::int64_t entry = entries_.find(key);
        const std::int64_t kid = firstChildNamed(key);
        const plistdetail::SearchState flag = entries_.searchStateOf(key);
        elements.push_back(Element{std::move(key), entry, kid, flag});
    }
    // The value texts under these keys are replaced by the moved ones: none stays aside.
    entries_.dropAsidesIf([&](const plistdetail::Aside& a) {
        const auto k = indexIn(a.key);
        return k && *k >= i && *k < n;
    });

    // Each later element takes the key of the one before it; the removed element's key text
    // is reused rather than stored again.
    const plistdetail::KeyText* kept =
        elements[0].entry >= 0 ? &entries_[static_cast<std::size_t>(elements[0].entry)].keyText() : nullptr;
    for (std::size_t j = 1; j < elements.size(); ++j) {
        const Element& e = elements[j];
        const std::string& newKey = elements[j - 1].key;
        if (e.child >= 0) {
            children[static_cast<std::size_t>(e.child)]->name = newKey;
        }
        if (e.entry < 0) {
            kept = nullptr;
            continue;
        }
        const plistdetail::KeyText* old = &entries_[static_cast<std::size_t>(e.entry)].keyText();
        entries_.renameKey(static_cast<std::size_t>(e.entry), newKey, kept);
        kept = old;
    }
    childIndex_.invalidate();
    if (elements[0].child >= 0) releaseChild(static_cast<std::size_t>(elements[0].child));
    if (elements[0].entry >= 0)
        entries_.erase(static_cast<std::size_t>(elements[0].entry));
    else
        entries_.reindex();
    for (const Element& e : elements) entries_.setSearchStateOf(e.key, e.flag);
}

void plistDict::releaseChild(std::size_t pos) {
    NodePtr taken = std::move(children[pos]);
    children.erase(children.begin() + static_cast<std::ptrdiff_t>(pos));
    childIndex_.invalidate();
    if (rootClass) plistdetail::forgetMatchIn(*rootClass, *taken);
}

plistDict* plistDict::containerChild(std::string_view key) {
    const auto type = types.lookup(key);
    if (!type || !plistdetail::isContainer(*type)) return nullptr;
    const std::int64_t i = firstChildNamed(key);
    return i < 0 ? nullptr : children[static_cast<std::size_t>(i)].get();
}

// ---------------------------------------------------------------------------------------------
// Move, Copy, Rename

// One Move: the entry, and for a container everything below it, copied into the destination.
class plistDict::Mover {
public:
    Mover(std::string_view topKey, const plistDict* topSource) : topKey_(topKey), topSource_(topSource) {}

    // Copies everything; false when any part was refused.
    bool run(plistDict& from, std::string_view key, plistDict& to, std::string_view target) {
        copyEntry(from, key, to, target);
        while (!stack_.empty()) {
            plistDict& src = *stack_.back().first;
            plistDict& dst = *stack_.back().second;
            const std::string k = src.eof ? std::string() : src.CurrentKey();
            if (src.eof) {
                stack_.pop_back();
                if (!stack_.empty()) stack_.back().first->MoveNext();
                continue;
            }
            const std::size_t depth = stack_.size();
            copyEntry(src, k, dst, k);
            if (stack_.size() == depth) src.MoveNext();
        }
        return complete_;
    }

private:
    void copyEntry(plistDict& from, std::string_view key, plistDict& to, std::string_view target) {
        const std::string type = from.GetType(key);
        if (plistdetail::isContainer(type)) return copyContainer(from, key, type, to, target);
        if (const ScalarCopy* c = scalarCopyFor(type)) {
            if (to.isArray) {
                c->append(from, key, to);
            } else {
                c->set(from, key, to, target);
                const auto stored = to.types.lookup(target);
                if (!stored || !equalsFold(*stored, c->stored)) complete_ = false;
            }
            return;
        }
        // A type the reader took from a file, or a "double" element: its text under its own type.
        const std::string text = from.GetValue(key);
        if (to.isArray) {
            if (to.CheckArray()) to.appendScalar(type, text);
        } else if (to.CheckType(target, type) != 0) {
            to.types.set(target, type);
            to.values.set(target, text);
            to.searched.set(target, false);
        } else {
            complete_ = false;
        }
    }

    void copyContainer(plistDict& from, std::string_view key, std::string_view type, plistDict& to,
                       std::string_view target) {
        const bool array = plistdetail::kindOfName(type) == plistdetail::ElementKind::Array;
        plistDict* made = nullptr;
        if (to.isArray) {
            array ? to.AppendArray() : to.AppendDict();
            made = to.children.back().get();
        } else {
            // A container already there under the name takes the entries in.
            array ? static_cast<void>(to.AddArray(target)) : to.AddChild(target);
            made = to.containerChild(target);
        }
        if (!made) {  // a scalar holds the name there
            complete_ = false;
            return;
        }
        if (made == topSource_) {  // merging would put the source inside itself
            to.SetError(true, "Destination is inside " + topKey_);
            complete_ = false;
            return;
        }
        // A container entry without a child node of its own copies as an empty one.
        if (plistDict* src = from.containerChild(key)) {
            src->MoveFirst();
            stack_.emplace_back(src, made);
        }
    }

    std::string topKey_;
    const plistDict* topSource_;
    bool complete_ = true;
    std::vector<std::pair<plistDict*, plistDict*>> stack_;
};

void plistDict::Move(std::string_view key, plistDict* destination, bool removeSource, std::string_view newName) {
    SetError(false, "");
    if (!destination) {
        SetError(true, "Destination is nil");
        return;
    }
    if (!Exists(key)) {
        SetError(true, "Source does not exist.");
        return;
    }
    const std::string target(newName.empty() ? key : newName);
    if (destination == this && !isArray && equalsFold(target, key)) return;

    const plistDict* source = containerChild(key);
    for (const plistDict* p = destination; source && p; p = p->parent) {
        if (p == source) {
            SetError(true, "Destination is inside " + std::string(key));
            return;
        }
    }

    Mover mover(key, source);
    const std::string sourceKey(key);  // key may view text that the copy replaces
    if (!mover.run(*this, sourceKey, *destination, target)) {
        if (removeSource) SetError(true, sourceKey + " was not moved: the destination refused part of it");
        return;
    }
    if (!removeSource) return;
    if (isArray)
        Remove(std::string_view(sourceKey));
    else
        removeKey(sourceKey);
}

void plistDict::Move(std::string_view key, plistDict* destination) { Move(key, destination, true, {}); }

void plistDict::Copy(std::string_view key, plistDict* destination) { Move(key, destination, false, {}); }

void plistDict::Rename(std::string_view oldKey, std::string_view newKey) {
    SetError(false, "");
    if (Exists(newKey)) {
        SetError(true, "Key " + std::string(newKey) + " already exists.");
        return;
    }
    Move(oldKey, this, true, newKey);
}

// ---------------------------------------------------------------------------------------------
// Path

std::string plistDict::AbsolutePath() {
    std::string path;
    BuildPath(*this, parent, path);
    return path;
}

// Climbs from ancestor up to the first node named root (any letter case) or the top, then
// writes the names top down: a deep node's path costs one pass, not a copy per level.
void plistDict::BuildPath(const plistDict& node, const plistDict* ancestor, std::string& pathText) {
    std::vector<std::string_view> names{node.name};
    for (; ancestor; ancestor = ancestor->parent) {
        if (equalsFold(ancestor->name, "root")) {
            names.push_back("root");
            break;
        }
        names.push_back(ancestor->name);
    }
    for (auto it = names.rbegin(); it != names.rend(); ++it) {
        pathText += ':';
        pathText += *it;
    }
}
