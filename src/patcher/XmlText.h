// Text inside the XML of iTunes' resource files: escaped to be written, unescaped to be shown.
#pragma once

#include <string>
#include <string_view>

namespace patcher {

// "&", "<" and ">" as entities, so any text leaves the file well formed.
std::string escapeXml(std::string_view text);

// The text an element's content stands for: the five named entities and numeric character
// references replaced (a reference to no character, or an unknown entity, stays as written).
std::string unescapeXml(std::string_view text);

}  // namespace patcher
