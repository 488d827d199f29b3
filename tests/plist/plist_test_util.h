// Helpers shared by the reader, writer, document and corpus tests.
#pragma once

#include "TextStream.h"
#include "support/TestFiles.h"
#include "plistDict.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <string_view>
#include <unistd.h>
#include <utility>
#include <vector>

namespace testutil {

// Loads text (the lines after the root's "<dict>") into node as the document would.
inline void loadText(plistDict& node, std::string_view text, bool isArray = false) {
    LineReader r = LineReader::fromMemory(text);
    node.Load(&r, "root", isArray, nullptr, nullptr, true);
}

inline std::string writeText(const plistDict& node, int depth = 1) {
    LineWriter w;
    node.Write(w, depth);
    return w.str();
}

// Every entry of a tree as text, one line per entry: the path of keys, the type, and the value
// text ("-" when there is none). Walks without recursion.
inline std::string dumpTree(const plistDict& root) {
    std::string out;
    std::vector<std::pair<const plistDict*, std::string>> todo{{&root, ""}};
    while (!todo.empty()) {
        auto [node, prefix] = todo.back();
        todo.pop_back();
        std::vector<std::pair<const plistDict*, std::string>> kids;
        for (int i = 0; i < node->types.count(); ++i) {
            const std::string key(node->types.key(i));
            const auto value = node->values.lookup(key);
            out += prefix + "/" + key + " : " + std::string(*node->types.lookup(key)) + " = " +
                   (value ? "[" + std::string(*value) + "]" : std::string("-")) + "\n";
        }
        for (std::size_t c = 0; c < node->childCount(); ++c)
            kids.emplace_back(&node->childAt(c), prefix + "/" + node->childNameAt(c) + "#" + std::to_string(c));
        for (auto it = kids.rbegin(); it != kids.rend(); ++it) todo.push_back(*it);
    }
    return out;
}

}  // namespace testutil
