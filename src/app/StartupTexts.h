// The start-up's folder chooser, shown while it looks for "iTunes.app".
#pragma once

#include "platform/Platform.h"

#include <filesystem>

namespace dialogtexts {

// The chooser the start-up shows while it looks for "iTunes.app".
platform::FolderChooserTexts bundleChooser();

// The chooser asked again after `chosen` held no "iTunes.app": it says so, then asks as before.
platform::FolderChooserTexts bundleChooserAgain(const std::filesystem::path& chosen);

}  // namespace dialogtexts
