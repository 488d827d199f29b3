// The settings window's own question, asked before it closes with changes.
#pragma once

#include "platform/Platform.h"

#include <string>

namespace dialogtexts {

// Asked before the window closes with choices that were neither applied nor restored.
platform::ThreeWayQuestion closeWithChanges();

// Why a row of the language menu cannot be chosen: the bundle lacks that language environment,
// whose folder is `folder` ("Spanish.lproj").
std::string languageNotInBundle(const std::string& folder);

// What a screen reader calls a style's size menu and its name menu: the label they stand under,
// then which of the two it is.
std::string sizeMenuName(const std::string& label);
std::string nameMenuName(const std::string& label);

}  // namespace dialogtexts
