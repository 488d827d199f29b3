// The codec's own entry points, beside the two forms' readers (plistBinary.cpp and
// plistStrictXmlReader.cpp): a list read in the form its magic names, a read's fault in words,
// and the XML form written in the writer's layout.
#include "plistCodec.h"

#include "ElementKinds.h"
#include "TextStream.h"
#include "TreeAccess.h"
#include "ValueText.h"
#include "XmlFrame.h"
#include "plistDict.h"

#include <span>
#include <vector>

using plistdetail::TreeAccess;

namespace plistcodec {

namespace {

// Two dictionaries or arrays under one key (a binary file may repeat a key): the writer, which
// finds a container's child by its key, would write each child under both entries.
bool keysApart(const plistDict& root) {
    std::vector<const plistDict*> todo{&root};
    while (!todo.empty()) {
        const plistDict& node = *todo.back();
        todo.pop_back();
        std::size_t cursor = 0;
        for (std::size_t i = 0; i < TreeAccess::entryCount(node); ++i) {
            const TreeAccess::Entry e = TreeAccess::entryAt(node, i);
            const auto kind = plistdetail::kindOf(e.typeId);
            if (kind != plistdetail::ElementKind::Dict && kind != plistdetail::ElementKind::Array) continue;
            const plistDict* child = TreeAccess::childOf(node, i, cursor);
            if (!child) return false;
            for (std::int64_t pos = node.firstChildNamed(e.key); pos >= 0;
                 pos = node.nextChildNamed(static_cast<std::size_t>(pos))) {
                const plistDict& other = node.childAt(static_cast<std::size_t>(pos));
                if (&other != child && other.name == e.key) return false;
            }
            todo.push_back(child);
        }
    }
    return true;
}

}  // namespace

bool readEither(std::string_view bytes, plistDict& holder, ReadError* error, ReadStats* stats) {
    return isBinary(bytes) ? readBinary(bytes, holder, error, stats) : readXml(bytes, holder, error, stats);
}

std::string_view faultText(Fault fault) {
    static constexpr std::string_view kTexts[] = {"no fault", "truncated",      "offset outside the file",
                                                  "cycle",    "too deep",       "too large after expansion",
                                                  "bad text", "unknown marker", "root not a dictionary"};
    return kTexts[static_cast<std::size_t>(fault)];
}

namespace {

// The text with what XML cannot hold written as an escape, so that a message can show it.
std::string shown(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            static constexpr char kHex[] = "0123456789ABCDEF";
            out += "\\x";
            out += kHex[c >> 4];
            out += kHex[c & 0xF];
        } else if (c == 0xEF && i + 2 < text.size() && !xmlCanHold(text.substr(i, 3))) {
            out += static_cast<unsigned char>(text[i + 2]) == 0xBE ? "\\uFFFE" : "\\uFFFF";
            i += 2;
        } else {
            out += static_cast<char>(c);
        }
    }
    return out;
}

}  // namespace

std::optional<XmlUnfit> xmlUnfitEntry(const plistDict& top) {
    std::vector<const plistDict*> todo{&top};
    while (!todo.empty()) {
        const plistDict& node = *todo.back();
        todo.pop_back();
        for (std::size_t i = 0; i < TreeAccess::entryCount(node); ++i) {
            const TreeAccess::Entry e = TreeAccess::entryAt(node, i);
            if (!xmlCanHold(e.key)) return XmlUnfit{shown(e.key), true};
            if (!xmlCanHold(e.value)) return XmlUnfit{shown(e.key), false};
        }
        for (std::size_t i = node.childCount(); i-- > 0;) todo.push_back(&node.childAt(i));
    }
    return std::nullopt;
}

bool writeXml(const plistDict& holder, LineWriter& out) {
    if (TreeAccess::entryCount(holder) != 1 || !keysApart(holder)) return false;
    const bool dictRoot = plistdetail::kindOf(TreeAccess::entryAt(holder, 0).typeId) == plistdetail::ElementKind::Dict;
    if (dictRoot) {
        // The document's own frame: the four header lines, the root's entries, the two closing lines.
        for (const std::string_view line : plistdetail::kDefaultHeaders) out.writeLine(line);
        std::size_t cursor = 0;
        if (const plistDict* root = TreeAccess::childOf(holder, 0, cursor)) root->Write(out, 1);
        for (const std::string_view line : plistdetail::kClosingLines) out.writeLine(line);
    } else {
        for (const std::string_view line : std::span(plistdetail::kDefaultHeaders).first(3)) out.writeLine(line);
        holder.Write(out, 0);
        out.writeLine(plistdetail::kClosingLines[1]);
    }
    return true;
}

}  // namespace plistcodec
