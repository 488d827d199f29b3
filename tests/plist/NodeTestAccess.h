// The one way the tests reach what a node keeps to itself: the protected type tests, a second
// child under a name already taken (as a file can hold one), and the reader with its line-shape
// shortcut switched off.
#pragma once

#include "TextStream.h"
#include "plistDict.h"

#include <cstdint>
#include <string>
#include <string_view>

class plistDictTestAccess {
public:
    static bool TypeOK(plistDict& n, std::string_view key) { return n.TypeOK(key); }
    static int CheckType(plistDict& n, std::string_view key, std::string_view type) { return n.CheckType(key, type); }
    static std::string MakeTwo(std::int32_t v) { return plistDict::MakeTwo(v); }
    static plist* rootClass(const plistDict& n) { return n.rootClass; }
    static plistDict& attachChild(plistDict& n, std::string_view name, bool array) {
        return n.attachChild(name, array);
    }
    // Loads text (the lines after a container's opening line) into n as Load does, by the field
    // rules alone when shortcut is false. False when the reader refused the text as too deep.
    static bool loadText(plistDict& n, std::string_view text, bool isArray, bool shortcut) {
        LineReader r = LineReader::fromMemory(text);
        n.beginLoad("root", isArray, nullptr, nullptr);
        return n.readContent(r, shortcut ? plistDict::LineShapes::Shortcut : plistDict::LineShapes::FieldRulesOnly);
    }
};
