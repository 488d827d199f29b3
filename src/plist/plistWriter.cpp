// The writer: one element per line, each line of a node's entries indented by the node's depth
// in tabs, LF after every line. Each element kind of the table (ElementKinds.h) has its layout:
// kLayouts for values, the frames of writeEntries for dictionaries and arrays, their tags from
// the table. Iterative: a tree nested as deep as it likes is written without recursion.
//
// A scalar entry that has a type but no value text (left by a value the reader never saw
// closed) is written with empty text, so the file stays well formed.
#include "plistDict.h"

#include "CaseFold.h"
#include "ElementKinds.h"
#include "TextStream.h"
#include "ValueText.h"

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using plistdetail::ElementKind;

namespace {

// BracketsToCode appended to the writer: "<" and ">", and a carriage return as "&#13;" (raw,
// every XML reader would read it as a line feed). An "&" stays as it is, or every "&amp;" read
// back would gain another "amp;" on each save.
void writeEscaped(LineWriter& w, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '<' && c != '>' && c != '\r') continue;
        w.write(text.substr(start, i - start));
        w.write(c == '<' ? std::string_view("&lt;") : c == '>' ? std::string_view("&gt;") : std::string_view("&#13;"));
        start = i + 1;
    }
    w.write(text.substr(start));
}

// A key holds its entities already; only a carriage return is written as a reference.
void writeKey(LineWriter& w, std::string_view key) {
    for (std::size_t cr = key.find('\r'); cr != std::string_view::npos; cr = key.find('\r')) {
        w.write(key.substr(0, cr));
        w.write("&#13;");
        key.remove_prefix(cr + 1);
    }
    w.write(key);
}

void writeLine(LineWriter& w, int depth, std::string_view text) {
    w.indent(depth);
    w.writeLine(text);
}

// A tag on a line of its own: before + tag + after, as in "<" "dict" ">" or "</" "dict" ">".
void writeTagLine(LineWriter& w, int depth, std::string_view before, std::string_view tag, std::string_view after) {
    w.indent(depth);
    w.write(before);
    w.write(tag);
    w.writeLine(after);
}

// "<T>V</T>" on one line, T as the type is spelled.
void writeElement(LineWriter& w, int depth, std::string_view type, std::string_view value) {
    w.indent(depth);
    w.put('<');
    w.write(type);
    w.put('>');
    writeEscaped(w, value);
    w.write("</");
    w.write(type);
    w.writeLine(">");
}

void writeBoolean(LineWriter& w, int depth, std::string_view, std::string_view value) {
    writeTagLine(w, depth, "<", plistdetail::booleanTag(value), "/>");
}

// Three lines, the value between its tags at their indent.
void writeData(LineWriter& w, int depth, std::string_view, std::string_view value) {
    constexpr std::string_view tag = plistdetail::tagOf(ElementKind::Data);
    writeTagLine(w, depth, "<", tag, ">");
    w.indent(depth);
    writeEscaped(w, value);
    w.endLine();
    writeTagLine(w, depth, "</", tag, ">");
}

// Whole seconds: a fraction ("…:03.25Z") is dropped, as other readers refuse it. The tree
// keeps it for the binary form.
void writeDate(LineWriter& w, int depth, std::string_view type, std::string_view value) {
    const std::size_t dot = plistcodec::fractionOfDate(value);
    if (dot == std::string_view::npos) return writeElement(w, depth, type, value);
    std::string whole(value.substr(0, dot));
    if (value.back() == 'Z' || value.back() == 'z') whole.push_back(value.back());
    writeElement(w, depth, type, whole);
}

// As the dictionary {"CF$UID": number}, the form every XML reader knows.
void writeUid(LineWriter& w, int depth, std::string_view, std::string_view value) {
    constexpr std::string_view dict = plistdetail::tagOf(ElementKind::Dict);
    writeTagLine(w, depth, "<", dict, ">");
    writeTagLine(w, depth + 1, "<key>", plistdetail::kUidKey, "</key>");
    writeElement(w, depth + 1, plistdetail::typeName(plistdetail::kIntegerType), value);
    writeTagLine(w, depth, "</", dict, ">");
}

using ScalarLayout = void (*)(LineWriter&, int depth, std::string_view type, std::string_view value);
// By ElementKind; containers are written by the frames of writeEntries.
constexpr ScalarLayout kLayouts[] = {&writeElement, &writeBoolean, &writeData, nullptr, nullptr, &writeDate, &writeUid};

}  // namespace

// A child is written under the entry whose key is its name exactly: a binary file may hold "a"
// and "A" side by side. A child no key names exactly (a reader met its key again in another
// spelling and kept the first) goes with every key equal to its name but for letter case.
bool plistDict::writtenUnder(const plistDict& child, std::string_view key) const {
    if (child.name == key) return true;
    for (const Entry& e : entries_) {
        if (e.key() == child.name) return false;
    }
    return true;
}

void plistDict::Write(LineWriter& w, int depth) const { writeEntries(w, depth, false); }

void plistDict::writeEntries(LineWriter& w, int depth, bool searchMarks) const {
    struct Frame {
        const plistDict* node;
        int depth;
        std::size_t entry = 0;
        std::int64_t childPos = -1;  // the child being written for the current container entry
    };
    std::vector<Frame> stack;
    stack.push_back(Frame{this, depth});

    while (!stack.empty()) {
        Frame& f = stack.back();
        const plistDict& node = *f.node;
        std::int64_t pos;
        std::string_view tag;  // of the container entry
        if (f.childPos >= 0) {
            // Back from a child with entries: close it, go on with the next child of that name.
            tag = plistdetail::tagOf(plistdetail::kindOf(node.entries_[f.entry].type()));
            writeTagLine(w, f.depth, "</", tag, ">");
            pos = node.nextChildNamed(static_cast<std::size_t>(f.childPos));
        } else {
            if (f.entry >= node.entries_.size()) {
                stack.pop_back();
                continue;
            }
            const Entry& e = node.entries_[f.entry];
            if (!node.isArray) {
                w.indent(f.depth);
                w.write("<key>");
                writeKey(w, e.key());
                w.writeLine("</key>");
                // The dump tells whether the search holds a flag for the key, whatever it is.
                if (searchMarks)
                    writeLine(w, f.depth, e.searched() != plistdetail::SearchState::None ? "<search/>" : "<nosearch/>");
            }
            const ElementKind kind = plistdetail::kindOf(e.type());
            if (const ScalarLayout write = kLayouts[static_cast<std::size_t>(kind)]) {
                write(w, f.depth, plistdetail::typeName(e.type()), e.value());
                ++f.entry;
                continue;
            }
            tag = plistdetail::tagOf(kind);
            pos = node.firstChildNamed(e.key());
        }
        // Every child named by the entry's key, in list order; a child with entries is written
        // by a frame of its own.
        const plistDict* next = nullptr;
        while (pos >= 0) {
            const plistDict& c = *node.children[static_cast<std::size_t>(pos)];
            if (!node.writtenUnder(c, node.entries_[f.entry].key())) {
                pos = node.nextChildNamed(static_cast<std::size_t>(pos));
                continue;
            }
            if (c.count() < 1) {
                writeTagLine(w, f.depth, "<", tag, "/>");
                pos = node.nextChildNamed(static_cast<std::size_t>(pos));
                continue;
            }
            writeTagLine(w, f.depth, "<", tag, ">");
            next = &c;
            break;
        }
        if (next) {
            f.childPos = pos;
            const int childDepth = f.depth + 1;
            stack.push_back(Frame{next, childDepth});  // f is not used past this point
        } else {
            f.childPos = -1;
            ++f.entry;
        }
    }
}

std::string plistDict::BracketsToCode(std::string_view text) {
    std::string out;
    out.reserve(text.size() + 8);
    for (const char c : text) {
        if (c == '<')
            out += "&lt;";
        else if (c == '>')
            out += "&gt;";
        else
            out += c;
    }
    return out;
}
