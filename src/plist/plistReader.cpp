// The line-oriented reader. It is not an XML parser: it cuts each line into tag fields and
// applies a few field rules, for the tab-indented layout the writer produces (and libplist's
// XML output has). It never stops early and never recurses: nested containers are read with
// an explicit stack of per-node parse states, so a file nested as deep as it likes loads.
//
// A field is a key, the closing tag of the node, a line of a value running on, or a tag; a tag
// is one of a few kinds, each with a handler of its own (the table kTagHandlers).
//
// Inputs the usual layout never holds are read so:
// - A self-closing scalar element ("<string/>", "<integer/>") is an empty value; it does not
//   open a value that would swallow the following lines.
// - A container opened and closed on one line ("<dict></dict>", "<array></array>") is empty,
//   like "<dict/>"; it does not read the following lines as its content.
// - An empty line inside a value that runs over several lines adds a carriage return, as any
//   other continuation line does.
// - A root written "<dict/>" (libplist's form of an empty dictionary) is an empty root; the
//   document reads it so.
#include "plistDict.h"

#include "CaseFold.h"
#include "FoldedIndex.h"
#include "TextStream.h"
#include "TreeArena.h"
#include "TypeNames.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using casefold::endsWithFold;
using casefold::equalsFold;
using casefold::startsWithFold;

namespace {

// Position of "</" + name + tail in s ignoring case (tail is ">" or empty), or npos.
std::size_t findCloser(std::string_view s, std::string_view name, std::string_view tail) {
    const std::size_t need = 2 + name.size() + tail.size();
    std::size_t from = 0;
    while (from + need <= s.size()) {
        const void* p = std::memchr(s.data() + from, '<', s.size() - from - need + 1);
        if (!p) return std::string_view::npos;
        const std::size_t at = static_cast<std::size_t>(static_cast<const char*>(p) - s.data());
        if (s[at + 1] == '/' && equalsFold(s.substr(at + 2, name.size()), name) &&
            s.substr(at + 2 + name.size(), tail.size()) == tail)
            return at;
        from = at + 1;
    }
    return std::string_view::npos;
}

bool isExactCloser(std::string_view field, std::string_view name) {
    return field.size() == name.size() + 3 && field[0] == '<' && field[1] == '/' && field.back() == '>' &&
           equalsFold(field.substr(2, name.size()), name);
}

// CodeToBrackets appended to out. The two replacements in a row equal one pass, since neither
// replacement character can start an entity.
void appendDecoded(std::string& out, std::string_view text) {
    const void* amp = std::memchr(text.data(), '&', text.size());
    if (!amp) {
        out.append(text);
        return;
    }
    std::size_t i = static_cast<std::size_t>(static_cast<const char*>(amp) - text.data());
    out.append(text.substr(0, i));
    while (i < text.size()) {
        const char c = text[i];
        if (c == '&' && i + 3 < text.size() && text[i + 3] == ';' && casefold::foldByte(text[i + 2]) == 't') {
            const unsigned char l = casefold::foldByte(text[i + 1]);
            if (l == 'l' || l == 'g') {
                out.push_back(l == 'l' ? '<' : '>');
                i += 4;
                continue;
            }
        }
        out.push_back(c);
        ++i;
    }
}

void assignDecoded(std::string& out, std::string_view text) {
    out.clear();
    appendDecoded(out, text);
}

std::string_view stripView(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && static_cast<unsigned char>(text[i]) < 32) ++i;
    return text.substr(i);
}

std::string replaceAll(std::string_view s, std::string_view from, std::string_view to) {
    std::string out;
    out.reserve(s.size() + s.size() / 4);
    std::size_t i = 0;
    for (;;) {
        const std::size_t at = s.find(from, i);
        if (at == std::string_view::npos) break;
        out.append(s.substr(i, at - i)).append(to);
        i = at + from.size();
    }
    out.append(s.substr(i));
    return out;
}

// Cuts a line into fields: a field ends after a ">" that a "<" follows, unless that "<" opens a
// closing tag ("<string></string>" stays one field); a carriage return in the line also ends one.
void cutFieldsWithCarriageReturns(std::string_view line, std::string& scratch, std::vector<std::string_view>& fields) {
    // Rare: do literally what the rule says.
    fields.clear();
    scratch = replaceAll(replaceAll(line, "><", ">\r<"), ">\r</", "></");
    std::string_view s(scratch);
    std::size_t start = 0;
    for (;;) {
        const std::size_t cr = s.find('\r', start);
        if (cr == std::string_view::npos) break;
        fields.push_back(s.substr(start, cr - start));
        start = cr + 1;
    }
    fields.push_back(s.substr(start));
}

void cutFields(std::string_view line, std::string& scratch, std::vector<std::string_view>& fields) {
    if (std::memchr(line.data(), '\r', line.size())) return cutFieldsWithCarriageReturns(line, scratch, fields);
    fields.clear();
    const char* const d = line.data();
    const std::size_t n = line.size();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i + 1 < n) {
        const void* p = std::memchr(d + i, '>', n - 1 - i);
        if (!p) break;
        const std::size_t gt = static_cast<std::size_t>(static_cast<const char*>(p) - d);
        if (d[gt + 1] == '<' && !(gt + 2 < n && d[gt + 2] == '/')) {
            fields.emplace_back(d + start, gt + 1 - start);
            start = gt + 1;
        }
        i = gt + 1;
    }
    fields.emplace_back(d + start, n - start);
}

// Keys and tag names of the parse state are set on nearly every line: short ones are kept in
// place rather than going through std::string's general assignment.
class ShortText {
public:
    void assign(std::string_view v) {
        const std::size_t n = v.size();
        const char* p = v.data();
        if (n >= 8 && n <= 16) {
            // Two overlapping words: no library call for the usual key.
            std::memcpy(small_, p, 8);
            std::memcpy(small_ + n - 8, p + n - 8, 8);
            size_ = n;
            large_ = false;
        } else if (n <= sizeof small_) {
            std::memcpy(small_, p, n);
            size_ = v.size();
            large_ = false;
        } else {
            big_.assign(v);
            large_ = true;
        }
    }
    operator std::string_view() const { return large_ ? std::string_view(big_) : std::string_view(small_, size_); }

private:
    char small_[40];
    std::size_t size_ = 0;
    bool large_ = false;
    std::string big_;
};

// The line field processed last, as far as the line loop cares.
enum class LastField { Other, Closing, DictSelfClosing };

// The kinds of tag a field can hold once keys, closing fields and running values are ruled
// out; each has one handler below.
enum class TagKind : std::uint8_t { True, False, CloseValue, OpenContainer, OpenValue };

constexpr auto kLetters = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c - 32)] = true;
    return t;
}();

}  // namespace

class plistDict::Reader {
public:
    static void load(plistDict& root, LineReader& in);

private:
    // The parse state of one node being loaded.
    struct State {
        plistDict* node = nullptr;
        LastField last = LastField::Other;
        ShortText currentKey;
        ShortText lastTag;
        ShortText valueType;
        std::string collected;
        bool inside = false;
        bool selfClosing = false;
        // Siblings in a file tend to be alike (the tracks of a library): while this node's keys
        // are the first keys of the sibling before it, in the same spelling, the sibling's key
        // text is shared instead of stored again, and so is an equal value.
        const plistDict* model = nullptr;
        bool followsModel = true;
        // The fields of the line that opened a child, left to process once the child is read.
        std::vector<std::string> pending;
        std::size_t pendingPos = 0;
    };
    // Each gives true when the tag opened a container and closed it again on the same line.
    using TagHandler = bool (*)(State&, std::string_view tag, std::string_view rest, std::string& text);

    static plistDict* readField(State& st, std::string_view field, std::string& text);
    static void readKey(State& st, std::string_view field);
    static void readContinuation(State& st, std::string_view field, std::string& text);
    static TagKind tagKind(const State& st, std::string_view tag);
    static bool readTrue(State& st, std::string_view tag, std::string_view rest, std::string& text);
    static bool readFalse(State& st, std::string_view tag, std::string_view rest, std::string& text);
    static bool readBoolean(State& st, std::string_view value);
    static bool closeValue(State& st, std::string_view tag, std::string_view rest, std::string& text);
    static bool openContainer(State& st, std::string_view tag, std::string_view rest, std::string& text);
    static bool openValue(State& st, std::string_view tag, std::string_view rest, std::string& text);
    // In the order of TagKind.
    static constexpr TagHandler kTagHandlers[] = {&readTrue, &readFalse, &closeValue, &openContainer, &openValue};

    static plistDict* openChild(State& st, bool emptyContainer);
    static bool readSimpleLine(State& st, std::string_view line, std::string& text);
    static Entry& entry(State& st, std::string_view key, const Entry** shared);
    static void storeValue(State& st, Entry& e, const Entry* shared, std::string_view value, std::string& text);
};

// The entry under key, made at the end when absent. When the key is the one the model sibling
// has at this position, *shared points to the model's entry.
plistDict::Entry& plistDict::Reader::entry(State& st, std::string_view key, const Entry** shared) {
    plistDict& node = *st.node;
    *shared = nullptr;
    const std::size_t i = node.entries_.size();
    if (st.followsModel && st.model && i < st.model->entries_.size() && node.asides_.empty()) {
        const Entry& m = st.model->entries_[i];
        // The model's keys differ from each other ignoring case, and this node holds exactly
        // the model's first i keys: the key cannot be here yet.
        if (m.keySize == key.size() && std::memcmp(m.keyData, key.data(), key.size()) == 0) {
            Entry& e = node.entries_.emplace_back();
            e.keyData = m.keyData;
            e.keySize = m.keySize;
            e.keyHash = m.keyHash;
            node.indexLastEntry();
            *shared = &m;
            return e;
        }
    }
    Entry& e = node.entryFor(key);
    if (node.entries_.size() != i) st.followsModel = false;
    return e;
}

// The value text of e, decoded; shared with the model's entry when the text is the same.
void plistDict::Reader::storeValue(State& st, Entry& e, const Entry* shared, std::string_view value,
                                   std::string& text) {
    if (std::memchr(value.data(), '&', value.size())) {
        assignDecoded(text, value);
        value = text;
    }
    if (shared && shared->hasValue && shared->valueSize == value.size() &&
        std::memcmp(shared->valueData, value.data(), value.size()) == 0) {
        e.valueData = shared->valueData;
        e.valueSize = shared->valueSize;
        e.hasValue = true;
        return;
    }
    st.node->setValue(e, value);
}

// Applies the field rules to one field. Returns a child that must now be read from the
// following lines, or null.
plistDict* plistDict::Reader::readField(State& st, std::string_view field, std::string& text) {
    const std::string_view closingTag = st.node->isArray ? "</array>" : "</dict>";
    if (equalsFold(field, closingTag))
        st.last = LastField::Closing;
    else if (equalsFold(field, "<dict/>"))
        st.last = LastField::DictSelfClosing;
    else
        st.last = LastField::Other;

    if (startsWithFold(field, "<key>")) {
        readKey(st, field);
        return nullptr;
    }
    if (st.last == LastField::Closing) return nullptr;
    if (st.inside && !isExactCloser(field, st.lastTag)) {
        readContinuation(st, field, text);
        return nullptr;
    }
    // A tag field: the text before its first ">", less one leading "<".
    const std::size_t gt = field.find('>');
    if (gt == std::string_view::npos) return nullptr;
    std::string_view tag = field.substr(0, gt);
    if (!tag.empty() && tag.front() == '<') tag.remove_prefix(1);
    st.lastTag.assign(tag);
    const std::string_view rest = field.substr(gt + 1);
    const bool emptyContainer = kTagHandlers[static_cast<std::size_t>(tagKind(st, tag))](st, tag, rest, text);
    // Whatever the tag was, a container type opens its child now.
    return openChild(st, emptyContainer);
}

void plistDict::Reader::readKey(State& st, std::string_view field) {
    std::string_view k = field.substr(5);
    if (endsWithFold(k, "</key>")) k.remove_suffix(6);
    st.currentKey.assign(k);
}

// A line of a value running on: collected until the closing tag of its element.
void plistDict::Reader::readContinuation(State& st, std::string_view field, std::string& text) {
    const std::size_t at = findCloser(field, st.lastTag, ">");
    const bool closes = at != std::string_view::npos;
    if (closes) {
        field = field.substr(0, at);
        st.inside = false;
    }
    appendDecoded(st.collected, field);
    if (!equalsFold(st.lastTag, "data")) st.collected.push_back('\r');
    if (closes) {
        assignDecoded(text, st.collected);
        st.node->values.set(st.currentKey, text);
    }
}

TagKind plistDict::Reader::tagKind(const State& st, std::string_view tag) {
    if (equalsFold(tag, "false/")) return TagKind::False;
    if (equalsFold(tag, "true/")) return TagKind::True;
    if (!tag.empty() && tag.front() == '/' &&
        (equalsFold(tag.substr(1), st.valueType) || equalsFold(tag.substr(1), "key")))
        return TagKind::CloseValue;
    std::string_view type = tag;
    if (!type.empty() && type.back() == '/') type.remove_suffix(1);
    return equalsFold(type, "dict") || equalsFold(type, "array") ? TagKind::OpenContainer : TagKind::OpenValue;
}

// <true/> and <false/>: a whole boolean entry in one tag.
bool plistDict::Reader::readBoolean(State& st, std::string_view value) {
    const Entry* shared = nullptr;
    Entry& e = entry(st, st.currentKey, &shared);
    e.typeId = plistdetail::kBoolean;
    st.node->setValue(e, value);
    st.valueType.assign("boolean");
    return false;
}

bool plistDict::Reader::readTrue(State& st, std::string_view, std::string_view, std::string&) {
    return readBoolean(st, "true");
}

bool plistDict::Reader::readFalse(State& st, std::string_view, std::string_view, std::string&) {
    return readBoolean(st, "false");
}

// "</" + the open value's type, or "</key>": what was collected becomes the value.
bool plistDict::Reader::closeValue(State& st, std::string_view, std::string_view, std::string& text) {
    assignDecoded(text, st.collected);
    st.node->values.set(st.currentKey, text);
    st.collected.clear();
    st.inside = false;
    return false;
}

// Every opening tag starts an entry of its type; a self-closing one has no content.
static std::string_view openEntryType(std::string_view tag, bool& selfClosing) {
    selfClosing = !tag.empty() && tag.back() == '/';
    if (selfClosing) tag.remove_suffix(1);
    return tag;
}

bool plistDict::Reader::openContainer(State& st, std::string_view tag, std::string_view rest, std::string&) {
    const std::string_view type = openEntryType(tag, st.selfClosing);
    st.valueType.assign(type);
    const Entry* shared = nullptr;
    st.node->setType(entry(st, st.currentKey, &shared), type);
    return findCloser(rest, type, ">") == 0;  // opened and closed on one line: empty
}

bool plistDict::Reader::openValue(State& st, std::string_view tag, std::string_view rest, std::string& text) {
    const std::string_view type = openEntryType(tag, st.selfClosing);
    st.valueType.assign(type);
    const Entry* shared = nullptr;
    Entry& e = entry(st, st.currentKey, &shared);
    st.node->setType(e, type);
    if (st.selfClosing) {
        st.node->setValue(e, {});
    } else if (const std::size_t at = findCloser(rest, type, {}); at != std::string_view::npos) {
        const std::string_view raw = rest.substr(0, at);  // a value on one line
        if (std::memchr(raw.data(), '&', raw.size())) {
            assignDecoded(text, raw);
            st.node->setValue(e, text);
        } else {
            st.node->setValue(e, raw);
        }
    } else {
        // The value runs on over the next lines.
        st.inside = true;
        st.collected.clear();
        if (rest.find('>') == std::string_view::npos) {
            appendDecoded(st.collected, rest);
            if (!equalsFold(type, "data")) st.collected.push_back('\r');
        }
    }
    return false;
}

// A dictionary or array type attaches its child; the child is read from the following lines
// unless it is empty.
plistDict* plistDict::Reader::openChild(State& st, bool emptyContainer) {
    const bool dict = equalsFold(st.valueType, "dict");
    if (!dict && !equalsFold(st.valueType, "array")) return nullptr;
    plistDict& node = *st.node;
    plistDict& child = node.attachChild(st.currentKey, !dict);
    // Size the new node like the sibling before it, instead of growing it step by step.
    if (node.children.size() >= 2) child.reserveEntries(node.children[node.children.size() - 2]->entries_.size());
    if (st.selfClosing || emptyContainer) {
        if (dict) st.last = LastField::Other;  // a "<dict/>" must not end this node
        return nullptr;
    }
    return &child;
}

// The two line shapes that make up nearly every file, "<key>K</key>" and "<T>V</T>" with a
// scalar type T, read without cutting fields. Gives exactly what the field rules give for such
// a line, or false (and does nothing) for any line not of these shapes.
bool plistDict::Reader::readSimpleLine(State& st, std::string_view line, std::string& text) {
    const std::size_t n = line.size();
    if (n < 7 || line[0] != '<' || line[n - 1] != '>') return false;
    const char* const d = line.data();
    // The tag: letters up to the first ">".
    std::size_t tagEnd = 1;
    while (kLetters[static_cast<unsigned char>(d[tagEnd])]) ++tagEnd;  // stops at the final ">" at the latest
    if (tagEnd == 1 || d[tagEnd] != '>') return false;
    const std::string_view tag(d + 1, tagEnd - 1);
    // The line must end in "</" + T + ">" with no other "<" before it: then it is one field,
    // and its value holds neither tags nor the start of a value running on.
    if (n < 2 * tag.size() + 5) return false;
    const std::size_t ltPos = n - tag.size() - 3;
    if (d[ltPos] != '<' || d[ltPos + 1] != '/' || !equalsFold(std::string_view(d + ltPos + 2, tag.size()), tag))
        return false;
    const std::string_view inner(d + tagEnd + 1, ltPos - tagEnd - 1);
    // A carriage return would cut fields.
    if (std::memchr(inner.data(), '<', inner.size()) || std::memchr(inner.data(), '\r', inner.size())) return false;
    // A container with text on its opening line: the field rules decide.
    if (equalsFold(tag, "dict") || equalsFold(tag, "array")) return false;

    st.last = LastField::Other;
    if (equalsFold(tag, "key")) {
        st.currentKey.assign(inner);
        return true;
    }
    st.lastTag.assign(tag);
    st.valueType.assign(tag);
    st.selfClosing = false;
    const Entry* shared = nullptr;
    Entry& e = entry(st, st.currentKey, &shared);
    st.node->setType(e, tag);
    storeValue(st, e, shared, inner, text);
    return true;
}

void plistDict::Reader::load(plistDict& root, LineReader& in) {
    std::vector<State> stack;
    stack.emplace_back().node = &root;
    std::vector<std::string_view> fields;
    std::string scratch;
    std::string text;

    while (!stack.empty()) {
        State& st = stack.back();
        plistDict* opened = nullptr;
        if (st.pendingPos < st.pending.size()) {
            // Back from a child: the rest of the line that opened it.
            while (!opened && st.pendingPos < st.pending.size()) {
                const std::string field = std::move(st.pending[st.pendingPos++]);
                opened = readField(st, field, text);
            }
            if (st.pendingPos == st.pending.size()) {
                st.pending.clear();
                st.pendingPos = 0;
            }
        } else {
            if (st.last != LastField::Other || in.atEnd()) {
                stack.pop_back();
                continue;
            }
            plistDict& node = *st.node;
            if (node.isArray && !st.inside) {
                ++node.indexOf;
                char buf[16];
                const auto r = std::to_chars(buf, buf + sizeof buf, node.indexOf);
                st.currentKey.assign(std::string_view(buf, static_cast<std::size_t>(r.ptr - buf)));
            }
            const std::string_view line = stripView(in.readLine());
            if (!st.inside && simpleLines_ && readSimpleLine(st, line, text)) continue;
            cutFields(line, scratch, fields);
            for (std::size_t i = 0; i < fields.size(); ++i) {
                opened = readField(st, fields[i], text);
                if (opened) {
                    st.pending.assign(fields.begin() + static_cast<std::ptrdiff_t>(i) + 1, fields.end());
                    st.pendingPos = 0;
                    break;
                }
            }
        }
        if (opened) {
            const plistDict& parent = *opened->parent;
            State& child = stack.emplace_back();  // st is not used past this point
            child.node = opened;
            if (parent.children.size() >= 2) child.model = parent.children[parent.children.size() - 2].get();
        }
    }
}

void plistDict::beginLoad(std::string_view newName, bool array, plistDict* newParent, plist* document) {
    clearTypesAndValues();
    name = newName;
    isArray = array;
    parent = newParent;
    rootClass = document;
    indexOf = -1;
}

void plistDict::Load(LineReader* stream, std::string_view newName, bool array, plistDict* newParent, plist* document,
                     bool readContent) {
    beginLoad(newName, array, newParent, document);
    if (readContent && stream) Reader::load(*this, *stream);
}

std::string plistDict::StripAll(std::string_view text) { return std::string(stripView(text)); }

std::string plistDict::CodeToBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendDecoded(out, text);
    return out;
}
