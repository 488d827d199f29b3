// What both front ends say of the settings file that could not be read, and of a missing home.
#pragma once

#include "platform/Platform.h"

#include <filesystem>

namespace dialogtexts {

// Said once the window is up when the settings file `file` could not be read: defaults are
// shown, and the next save keeps the file aside as `aside`.
platform::Alert unreadableSettings(const std::filesystem::path& file, const std::filesystem::path& aside);

// Neither HOME nor the account names a home folder: the program does not start.
platform::Alert noHome();

}  // namespace dialogtexts
