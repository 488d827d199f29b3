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

#include <cstring>
#include <string>
#include <string_view>
#include <vector>

using plistdetail::ElementKind;

namespace {

// BracketsToCode appended to the writer: "<" and ">" only. An "&" stays as it is, or every
// "&amp;" read back would gain another "amp;" on each save.
void writeEscaped(LineWriter& w, std::string_view text) {
    std::size_t start = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c != '<' && c != '>') continue;
        w.write(text.substr(start, i - start));
        w.write(c == '<' ? std::string_view("&lt;") : std::string_view("&gt;"));
        start = i + 1;
    }
    w.write(text.substr(start));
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

using ScalarLayout = void (*)(LineWriter&, int depth, std::string_view type, std::string_view value);
// By ElementKind; containers are written by the frames of writeEntries.
constexpr ScalarLayout kLayouts[] = {&writeElement, &writeBoolean, &writeData, nullptr, nullptr};

}  // namespace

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
                w.write(e.key());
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
