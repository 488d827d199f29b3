// The lines around the root's entries in the writer's layout: the four header lines of a new
// file, the last of which opens the root dictionary, and the two that close the root and the
// file. Internal to the library.
#pragma once

#include <string_view>

namespace plistdetail {

inline constexpr std::string_view kDefaultHeaders[] = {
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>",
    ("<!DOCTYPE plist PUBLIC \"-//Apple Computer//DTD PLIST 1.0//EN\" "
     "\"http://www.apple.com/DTDs/PropertyList-1.0.dtd\">"),
    "<plist version=\"1.0\">",
    "<dict>",
};
inline constexpr std::string_view kClosingLines[] = {"</dict>", "</plist>"};

}  // namespace plistdetail
