// The lenient XML reader behind plistDict::Load, line-oriented. It is not an XML parser: it cuts
// each line into tag fields and applies a few field rules, for the tab-indented layout the writer
// produces (and libplist's XML output has). It never stops early on bad input and never recurses:
// nested containers are read with an explicit stack of per-node parse states. (The conversions
// read XML strictly instead: plistStrictXmlReader.cpp.)
//
// A field is a key, the closing tag of the node, a line of a value running on, or a tag. A tag
// is looked up once in the table of element kinds (ElementKinds.h) and handled by the begin
// handler of its kind, or by endValue when it closes the value or key being read.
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
// - Containers nest at most LenientXmlReader::kMaxDepth levels, the root's dictionary the first.
//   A deeper file is refused as a whole: written back, every level indents the lines below it by
//   one more tab, so a small file nested thousands of levels deep would save as gigabytes.
// - A file whose tree would pass the read budget (ReadBudget.h; each line read adds to it) is
//   refused as a whole, like one nested too deep.
// - "&#13;", the writer's form of a carriage return, is read as one.
#include "plistDict.h"

#include "CaseFold.h"
#include "ElementKinds.h"
#include "ReadBudget.h"
#include "TextStream.h"
#include "platform/Decimal.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using casefold::endsWithFold;
using casefold::equalsFold;
using casefold::startsWithFold;
using plistdetail::ElementKind;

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

constexpr std::string_view kCarriageReturn = "&#13;";

// CodeToBrackets appended to out, and "&#13;" (the writer's form of a carriage return) when
// asked. The replacements in a row equal one pass, since no replacement character can start an
// entity.
void appendDecoded(std::string& out, std::string_view text, bool carriageReturns = true) {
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
        if (carriageReturns && c == '&' && text.substr(i, kCarriageReturn.size()) == kCarriageReturn) {
            out.push_back('\r');
            i += kCarriageReturn.size();
            continue;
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
    // Rare: the two replacements of the rule, spelled out.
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

// Every opening tag starts an entry of its type; a self-closing one has no content.
std::string_view openEntryType(std::string_view tag, bool& selfClosing) {
    selfClosing = !tag.empty() && tag.back() == '/';
    if (selfClosing) tag.remove_suffix(1);
    return tag;
}

constexpr auto kLetters = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c - 32)] = true;
    return t;
}();

}  // namespace

class plistDict::LenientXmlReader {
public:
    // Containers nest at most this deep, the root's dictionary counted as the first level.
    static constexpr std::size_t kMaxDepth = 512;

    LenientXmlReader(LineReader& in, LineShapes shapes) : in_(in), shortcut_(shapes == LineShapes::Shortcut) {}
    // Fills root from the stream; false when the file nests deeper than kMaxDepth or builds
    // more than its budget allows.
    bool load(plistDict& root);

private:
    // The parse state of one node being loaded.
    struct State {
        plistDict* node = nullptr;
        LastField last = LastField::Other;
        ShortText currentKey;
        ShortText lastTag;
        ShortText valueType;
        ElementKind valueKind = ElementKind::Scalar;  // the kind of valueType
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
    // A handler gives the child that must now be read from the following lines, or null.
    using Handler = plistDict* (LenientXmlReader::*)(State&, std::string_view tag, std::string_view rest);

    plistDict* readField(State& st, std::string_view field);
    void readKey(State& st, std::string_view field);
    void readContinuation(State& st, std::string_view field);
    static Handler handlerFor(const State& st, std::string_view tag);
    plistDict* beginValue(State& st, std::string_view tag, std::string_view rest);
    plistDict* beginBoolean(State& st, std::string_view tag, std::string_view rest);
    plistDict* beginContainer(State& st, std::string_view tag, std::string_view rest);
    plistDict* endValue(State& st, std::string_view tag, std::string_view rest);
    // The begin handler of each ElementKind, in its order.
    static constexpr Handler kBegin[] = {&LenientXmlReader::beginValue,     &LenientXmlReader::beginBoolean,
                                         &LenientXmlReader::beginValue,     &LenientXmlReader::beginContainer,
                                         &LenientXmlReader::beginContainer, &LenientXmlReader::beginValue,
                                         &LenientXmlReader::beginContainer};

    plistDict* openChild(State& st, bool emptyContainer);
    bool readSimpleLine(State& st, std::string_view line);
    Entry& entry(State& st, std::string_view key, const Entry** shared);
    Entry& typedEntry(State& st, std::string_view type, const Entry** shared);
    void storeValue(State& st, Entry& e, const Entry* shared, std::string_view value);

    LineReader& in_;
    const bool shortcut_;
    std::vector<State> stack_;
    std::string text_;  // scratch for decoded values
    bool tooDeep_ = false;
    // Paid for each entry, node and text as it is made; the lines read add to it.
    plistdetail::ReadBudget budget_;
    std::uint64_t linePaid_ = 0;    // the longest line's buffers
    std::uint64_t valuesPaid_ = 0;  // of text_ and a value being collected
    bool stopped() const { return tooDeep_ || budget_.exceeded(); }
};

// The entry under key, made at the end when absent. When the key is the one the model sibling
// has at this position, *shared points to the model's entry.
plistDict::Entry& plistDict::LenientXmlReader::entry(State& st, std::string_view key, const Entry** shared) {
    plistdetail::EntryTable& entries = st.node->entries_;
    *shared = nullptr;
    budget_.grownEntry(sizeof(plistdetail::KeyText) + key.size());
    const std::size_t i = entries.size();
    // A node of many entries is indexed by the lookup below, from then on for each new entry.
    if (i >= plistdetail::FoldedIndex::kMinSize)
        budget_.spend(plistdetail::ReadBudget::kIndexedEntryBytes *
                      (i == plistdetail::FoldedIndex::kMinSize ? i + 1 : 1));
    if (st.followsModel && st.model && i < st.model->entries_.size() && !entries.hasAsides()) {
        const Entry& m = st.model->entries_[i];
        // The model's keys differ from each other ignoring case, and this node holds exactly
        // the model's first i keys: the key cannot be here yet.
        const std::string_view mk = m.key();
        if (mk.size() == key.size() && std::memcmp(mk.data(), key.data(), key.size()) == 0) {
            *shared = &m;
            return entries.appendSharedKey(m);
        }
    }
    Entry& e = entries.entryFor(key);
    if (entries.size() != i) st.followsModel = false;  // a new key the model does not have here
    return e;
}

// The entry under the current key, typed as spelled; the state takes the type as its value type.
plistDict::Entry& plistDict::LenientXmlReader::typedEntry(State& st, std::string_view type, const Entry** shared) {
    const plistdetail::TypeId id = plistdetail::internType(type);
    st.valueType.assign(type);
    st.valueKind = plistdetail::kindOf(id);
    Entry& e = entry(st, st.currentKey, shared);
    e.setType(id);
    return e;
}

// The value text of e, decoded; shared with the model's entry when the text is the same.
void plistDict::LenientXmlReader::storeValue(State& st, Entry& e, const Entry* shared, std::string_view value) {
    if (std::memchr(value.data(), '&', value.size())) {
        assignDecoded(text_, value);
        value = text_;
    }
    if (shared && shared->hasValue() && shared->value() == value) {
        e.shareValue(*shared);
        return;
    }
    budget_.spend(value.size());
    st.node->entries_.setValue(e, value);
}

// Applies the field rules to one field.
plistDict* plistDict::LenientXmlReader::readField(State& st, std::string_view field) {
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
        readContinuation(st, field);
        return nullptr;
    }
    // A tag field: the text before its first ">", less one leading "<".
    const std::size_t gt = field.find('>');
    if (gt == std::string_view::npos) return nullptr;
    std::string_view tag = field.substr(0, gt);
    if (!tag.empty() && tag.front() == '<') tag.remove_prefix(1);
    st.lastTag.assign(tag);
    return (this->*handlerFor(st, tag))(st, tag, field.substr(gt + 1));
}

void plistDict::LenientXmlReader::readKey(State& st, std::string_view field) {
    std::string_view k = field.substr(5);
    if (endsWithFold(k, "</key>")) k.remove_suffix(6);
    st.currentKey.assign(k);
}

// A line of a value running on: collected until the closing tag of its element.
void plistDict::LenientXmlReader::readContinuation(State& st, std::string_view field) {
    const std::size_t at = findCloser(field, st.lastTag, ">");
    const bool closes = at != std::string_view::npos;
    if (closes) {
        field = field.substr(0, at);
        st.inside = false;
    }
    appendDecoded(st.collected, field);
    if (st.valueKind != ElementKind::Data) st.collected.push_back('\r');
    budget_.buffer(valuesPaid_, st.collected.capacity() + text_.capacity());
    if (closes) {
        assignDecoded(text_, st.collected);
        budget_.spend(text_.size());
        st.node->values.set(st.currentKey, text_);
    }
}

// "</" + the open value's type, or "</key>", ends a value; any other tag begins an element, by
// the kind of its name in the table. "<true>" without its "/" is an element named true.
plistDict::LenientXmlReader::Handler plistDict::LenientXmlReader::handlerFor(const State& st, std::string_view tag) {
    if (!tag.empty() && tag.front() == '/') {
        const std::string_view closed = tag.substr(1);
        if (equalsFold(closed, st.valueType) || equalsFold(closed, "key")) return &LenientXmlReader::endValue;
        return &LenientXmlReader::beginValue;
    }
    bool selfClosing;
    const plistdetail::ElementRow* row = plistdetail::elementByTag(openEntryType(tag, selfClosing));
    if (!row || (row->kind == ElementKind::Boolean && !selfClosing)) return &LenientXmlReader::beginValue;
    return kBegin[static_cast<std::size_t>(row->kind)];
}

// <true/> and <false/>: a whole boolean entry in one tag, its value the table's tag.
plistDict* plistDict::LenientXmlReader::beginBoolean(State& st, std::string_view tag, std::string_view) {
    tag.remove_suffix(1);
    const Entry* shared = nullptr;
    typedEntry(st, plistdetail::typeName(plistdetail::kBooleanType), &shared).setLiteral(plistdetail::booleanTag(tag));
    return nullptr;
}

plistDict* plistDict::LenientXmlReader::beginContainer(State& st, std::string_view tag, std::string_view rest) {
    const std::string_view type = openEntryType(tag, st.selfClosing);
    const Entry* shared = nullptr;
    typedEntry(st, type, &shared);
    return openChild(st, findCloser(rest, type, ">") == 0);  // opened and closed on one line: empty
}

plistDict* plistDict::LenientXmlReader::beginValue(State& st, std::string_view tag, std::string_view rest) {
    const std::string_view type = openEntryType(tag, st.selfClosing);
    const Entry* shared = nullptr;
    Entry& e = typedEntry(st, type, &shared);
    if (st.selfClosing) {
        st.node->entries_.setValue(e, {});
    } else if (const std::size_t at = findCloser(rest, type, {}); at != std::string_view::npos) {
        storeValue(st, e, nullptr, rest.substr(0, at));  // a value on one line
    } else {
        // The value runs on over the next lines.
        st.inside = true;
        st.collected.clear();
        if (rest.find('>') == std::string_view::npos) {
            appendDecoded(st.collected, rest);
            if (st.valueKind != ElementKind::Data) st.collected.push_back('\r');
        }
    }
    return nullptr;
}

// What was collected becomes the value. A dictionary or array type still current opens one
// more child, as the field rules open a container after every tag.
plistDict* plistDict::LenientXmlReader::endValue(State& st, std::string_view, std::string_view) {
    assignDecoded(text_, st.collected);
    budget_.spend(text_.size());
    st.node->values.set(st.currentKey, text_);
    st.collected.clear();
    st.inside = false;
    return plistdetail::isContainer(st.valueKind) ? openChild(st, false) : nullptr;
}

// Attaches the child of a container entry; it is read from the following lines unless empty.
plistDict* plistDict::LenientXmlReader::openChild(State& st, bool emptyContainer) {
    if (stack_.size() >= kMaxDepth) {
        tooDeep_ = true;
        return nullptr;
    }
    if (!budget_.container(std::string_view(st.currentKey).size())) return nullptr;
    const bool dict = st.valueKind == ElementKind::Dict;
    plistDict& node = *st.node;
    plistDict& child = node.attachChild(st.currentKey, !dict);
    // Size the new node like the sibling before it, instead of growing it step by step.
    if (node.children.size() >= 2) child.entries_.reserve(node.children[node.children.size() - 2]->entries_.size());
    if (st.selfClosing || emptyContainer) {
        if (dict) st.last = LastField::Other;  // a "<dict/>" must not end this node
        return nullptr;
    }
    return &child;
}

// The two line shapes that make up nearly every file, "<key>K</key>" and "<T>V</T>" with a
// scalar type T, read without cutting fields. Gives exactly what the field rules give for such
// a line, or false (and does nothing) for any line not of these shapes.
bool plistDict::LenientXmlReader::readSimpleLine(State& st, std::string_view line) {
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

    if (equalsFold(tag, "key")) {
        st.last = LastField::Other;
        st.currentKey.assign(inner);
        return true;
    }
    const plistdetail::TypeId id = plistdetail::internType(tag);
    const ElementKind kind = plistdetail::kindOf(id);
    // A container with text on its opening line: the field rules decide.
    if (plistdetail::isContainer(kind)) return false;
    st.last = LastField::Other;
    st.lastTag.assign(tag);
    st.valueType.assign(tag);
    st.valueKind = kind;
    st.selfClosing = false;
    const Entry* shared = nullptr;
    Entry& e = entry(st, st.currentKey, &shared);
    e.setType(id);
    storeValue(st, e, shared, inner);
    return true;
}

bool plistDict::LenientXmlReader::load(plistDict& root) {
    stack_.reserve(kMaxDepth);  // never reallocated: a State stays where it is while its node is read
    stack_.emplace_back().node = &root;
    std::vector<std::string_view> fields;
    std::string scratch;

    while (!stack_.empty() && !stopped()) {
        State& st = stack_.back();
        plistDict* opened = nullptr;
        if (st.pendingPos < st.pending.size()) {
            // Back from a child: the rest of the line that opened it.
            while (!opened && !stopped() && st.pendingPos < st.pending.size()) {
                const std::string field = std::move(st.pending[st.pendingPos++]);
                opened = readField(st, field);
            }
            if (st.pendingPos == st.pending.size()) {
                st.pending.clear();
                st.pendingPos = 0;
            }
        } else {
            if (st.last != LastField::Other || in_.atEnd()) {
                stack_.pop_back();
                continue;
            }
            plistDict& node = *st.node;
            if (node.isArray && !st.inside) {
                ++node.indexOf;
                char digits[24];
                st.currentKey.assign(platform::decimal(node.indexOf, digits));
            }
            const std::string_view read = in_.readLine();
            budget_.addInput(read.size() + 1);
            // The stream's block holds the line, and grows by doubling to do so; the fields of
            // the line are copies of it.
            budget_.buffer(linePaid_, 3 * std::uint64_t{read.size()});
            const std::string_view line = stripView(read);
            if (!st.inside && shortcut_ && readSimpleLine(st, line)) continue;
            cutFields(line, scratch, fields);
            for (std::size_t i = 0; i < fields.size() && !stopped(); ++i) {
                opened = readField(st, fields[i]);
                if (opened) {
                    st.pending.assign(fields.begin() + static_cast<std::ptrdiff_t>(i) + 1, fields.end());
                    st.pendingPos = 0;
                    break;
                }
            }
        }
        if (opened) {
            const plistDict& parent = *opened->parent;
            State& child = stack_.emplace_back();
            child.node = opened;
            if (parent.children.size() >= 2) child.model = parent.children[parent.children.size() - 2].get();
        }
    }
    return !stopped();
}

void plistDict::beginLoad(std::string_view newName, bool array, plistDict* newParent, plist* document) {
    entries_.clear();
    name = newName;
    isArray = array;
    parent = newParent;
    rootClass = document;
    indexOf = -1;
}

bool plistDict::readContent(LineReader& stream, LineShapes shapes) {
    if (LenientXmlReader(stream, shapes).load(*this)) return true;
    // Nothing of a refused file stays. Each child takes its subtree down without recursion.
    entries_.clear();
    children.clear();
    childIndex_.invalidate();
    return false;
}

void plistDict::Load(LineReader* stream, std::string_view newName, bool array, plistDict* newParent, plist* document,
                     bool readContent) {
    beginLoad(newName, array, newParent, document);
    if (readContent && stream) this->readContent(*stream, LineShapes::Shortcut);
}

std::string plistDict::StripAll(std::string_view text) { return std::string(stripView(text)); }

std::string plistDict::CodeToBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendDecoded(out, text, false);
    return out;
}
