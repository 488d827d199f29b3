// The iTunes language folder ("<base name>.lproj") that a row of the language menu stands for.
#pragma once

#include <string>
#include <string_view>

namespace patcher {

// The folder base name for the menu's text ("中国語(簡体字)" gives "zh_CN"); empty when the
// text is no row of the menu.
std::string getLprojName(std::string_view menuText);

}  // namespace patcher
