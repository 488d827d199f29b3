// The line-oriented reader. It is not an XML parser: it cuts each line into tag fields and
// applies a few field rules, for the tab-indented layout the writer produces (and libplist's
// XML output has). It never stops early and never recurses: nested containers are read with
// an explicit stack of per-node parse states, so a file nested as deep as it likes loads.
//
// Choices where the rules leave a case open:
// - A self-closing scalar element ("<string/>", "<integer/>") is an empty value; it does not
//   open a value that would swallow the following lines.
// - A container opened and closed on one line ("<dict></dict>", "<array></array>") is empty,
//   like "<dict/>"; it does not read the following lines as its content.
// - An empty line inside a value that runs over several lines adds a carriage return, as any
//   other continuation line does.
#include "plistDict.h"
#include "TextStream.h"

#include <array>
#include <charconv>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using plistdetail::equalsFold;

namespace {

inline unsigned char lower(unsigned char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<unsigned char>(c + ('a' - 'A')) : c;
}

bool startsWithFold(std::string_view s, std::string_view prefix) {
    return s.size() >= prefix.size() && equalsFold(s.substr(0, prefix.size()), prefix);
}

bool endsWithFold(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && equalsFold(s.substr(s.size() - suffix.size()), suffix);
}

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
    return field.size() == name.size() + 3 && field[0] == '<' && field[1] == '/' &&
           field.back() == '>' && equalsFold(field.substr(2, name.size()), name);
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
        if (c == '&' && i + 3 < text.size() && text[i + 3] == ';' &&
            lower(static_cast<unsigned char>(text[i + 2])) == 't') {
            const unsigned char l = lower(static_cast<unsigned char>(text[i + 1]));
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
void cutFieldsWithCarriageReturns(std::string_view line, std::string& scratch,
                                  std::vector<std::string_view>& fields) {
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

enum class LastField { Other, Closing, DictSelfClosing };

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

}  // namespace

// The parse state of one node being loaded.
struct plistDict::ReadState {
    plistDict* node = nullptr;
    LastField last = LastField::Other;
    ShortText currentKey;
    ShortText lastTag;
    ShortText valueType;
    std::string collected;
    bool inside = false;
    bool selfClosing = false;
    // The fields of the line that opened a child, left to process once the child is read.
    std::vector<std::string> pending;
    std::size_t pendingPos = 0;
};

void plistDict::beginLoad(std::string_view newName, bool array, plistDict* newParent,
                          plist* document) {
    clearTypesAndValues();
    name = newName;
    isArray = array;
    parent = newParent;
    rootClass = document;
    indexOf = -1;
}

// Applies the field rules to one field. Returns a child that must now be read from the
// following lines, or null.
plistDict* plistDict::readField(ReadState& st, std::string_view field, std::string& text) {
    plistDict& node = *st.node;
    const std::string_view closingTag = node.isArray ? "</array>" : "</dict>";
    if (equalsFold(field, closingTag))
        st.last = LastField::Closing;
    else if (equalsFold(field, "<dict/>"))
        st.last = LastField::DictSelfClosing;
    else
        st.last = LastField::Other;

    // Key field.
    if (startsWithFold(field, "<key>")) {
        std::string_view k = field.substr(5);
        if (endsWithFold(k, "</key>")) k.remove_suffix(6);
        st.currentKey.assign(k);
        return nullptr;
    }
    // Closing field.
    if (st.last == LastField::Closing) return nullptr;
    // Continuation field of a value running over several lines.
    if (st.inside && !isExactCloser(field, st.lastTag)) {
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
            node.values.set(st.currentKey, text);
        }
        return nullptr;
    }
    // Tag field.
    const std::size_t gt = field.find('>');
    if (gt == std::string_view::npos) return nullptr;
    std::string_view tag = field.substr(0, gt);
    if (!tag.empty() && tag.front() == '<') tag.remove_prefix(1);
    st.lastTag.assign(tag);

    bool emptyContainer = false;
    if (equalsFold(tag, "false/") || equalsFold(tag, "true/")) {
        Entry& e = node.entryFor(st.currentKey);
        node.setType(e, "boolean");
        node.setValue(e, equalsFold(tag, "true/") ? "true" : "false");
        st.valueType.assign("boolean");
    } else if (!tag.empty() && tag.front() == '/' &&
               (equalsFold(tag.substr(1), st.valueType) || equalsFold(tag.substr(1), "key"))) {
        assignDecoded(text, st.collected);
        node.values.set(st.currentKey, text);
        st.collected.clear();
        st.inside = false;
    } else {
        std::string_view type = tag;
        st.selfClosing = !type.empty() && type.back() == '/';
        if (st.selfClosing) type.remove_suffix(1);
        st.valueType.assign(type);
        Entry& e = node.entryFor(st.currentKey);
        node.setType(e, type);
        const std::string_view rest = field.substr(gt + 1);
        if (equalsFold(type, "dict") || equalsFold(type, "array")) {
            emptyContainer = findCloser(rest, type, ">") == 0;
        } else if (st.selfClosing) {
            node.setValue(e, {});
        } else if (const std::size_t at = findCloser(rest, type, {}); at != std::string_view::npos) {
            const std::string_view raw = rest.substr(0, at);
            if (std::memchr(raw.data(), '&', raw.size())) {
                assignDecoded(text, raw);
                node.setValue(e, text);
            } else {
                node.setValue(e, raw);
            }
        } else {
            st.inside = true;
            st.collected.clear();
            if (rest.find('>') == std::string_view::npos) {
                appendDecoded(st.collected, rest);
                if (!equalsFold(type, "data")) st.collected.push_back('\r');
            }
        }
    }

    // Containers are opened after every branch above, by the current value type.
    const bool dict = equalsFold(st.valueType, "dict");
    if (dict || equalsFold(st.valueType, "array")) {
        plistDict& child = node.attachChild(st.currentKey, !dict);
        // Siblings in a file tend to be alike (the tracks of a library): size the new node
        // like the one before it, instead of growing it step by step.
        if (node.children.size() >= 2) child.reserveEntries(node.children[node.children.size() - 2]->entries_.size());
        if (st.selfClosing || emptyContainer) {
            if (dict) st.last = LastField::Other;  // a "<dict/>" must not end this node
            return nullptr;
        }
        return &child;
    }
    return nullptr;
}

// The two line shapes that make up nearly every file, "<key>K</key>" and "<T>V</T>" with a
// scalar type T, read without cutting fields. Gives exactly what the field rules give for such
// a line, or false (and does nothing) for any line not of these shapes.
namespace {
constexpr auto kLetters = [] {
    std::array<bool, 256> t{};
    for (int c = 'a'; c <= 'z'; ++c) t[static_cast<std::size_t>(c)] = t[static_cast<std::size_t>(c - 32)] = true;
    return t;
}();

// For a tag made of letters only, `c | 0x20` folds exactly: only a letter's other case shares it.
inline bool sameLetterTag(const char* text, std::string_view tag) {
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if ((text[i] | 0x20) != (tag[i] | 0x20)) return false;
    }
    return true;
}

// For a tag made of letters only: equal to a lower-case word, ignoring case.
inline bool letterTagIs(std::string_view tag, std::string_view word) {
    if (tag.size() != word.size()) return false;
    for (std::size_t i = 0; i < tag.size(); ++i) {
        if ((tag[i] | 0x20) != word[i]) return false;
    }
    return true;
}
}  // namespace

bool plistDict::readSimpleLine(ReadState& st, std::string_view line, std::string& text) {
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
    if (d[ltPos] != '<' || d[ltPos + 1] != '/' || !sameLetterTag(d + ltPos + 2, tag))
        return false;
    const std::string_view inner(d + tagEnd + 1, ltPos - tagEnd - 1);
    // A carriage return would cut fields.
    if (std::memchr(inner.data(), '<', inner.size()) || std::memchr(inner.data(), '\r', inner.size())) return false;
    const bool amp = std::memchr(inner.data(), '&', inner.size()) != nullptr;
    // A container with text on its opening line: the field rules decide.
    if (letterTagIs(tag, "dict") || letterTagIs(tag, "array")) return false;

    st.last = LastField::Other;
    if (letterTagIs(tag, "key")) {
        st.currentKey.assign(inner);
        return true;
    }
    st.lastTag.assign(tag);
    st.valueType.assign(tag);
    st.selfClosing = false;
    plistDict& node = *st.node;
    Entry& e = node.entryFor(st.currentKey);
    node.setType(e, tag);
    if (amp) {
        assignDecoded(text, inner);
        node.setValue(e, text);
    } else {
        node.setValue(e, inner);
    }
    return true;
}

void plistDict::Load(LineReader* stream, std::string_view newName, bool array,
                     plistDict* newParent, plist* document, bool readContent) {
    beginLoad(newName, array, newParent, document);
    if (!readContent || !stream) return;

    std::vector<ReadState> stack;
    stack.emplace_back().node = this;
    std::vector<std::string_view> fields;
    std::string scratch;
    std::string text;

    while (!stack.empty()) {
        ReadState& st = stack.back();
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
            if (st.last != LastField::Other || stream->atEnd()) {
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
            const std::string_view line = stripView(stream->readLine());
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
        if (opened) stack.emplace_back().node = opened;  // st is not used past this point
    }
}

std::string plistDict::StripAll(std::string_view text) { return std::string(stripView(text)); }

std::string plistDict::CodeToBrackets(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    appendDecoded(out, text);
    return out;
}
