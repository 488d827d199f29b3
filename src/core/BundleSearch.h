// Where "iTunes.app" is found without asking anyone: ~/Applications, then the folder the user
// chose last time. The window asks with the folder chooser after these; the terminal's commands
// do not. No Qt.
#pragma once

#include "platform/Platform.h"

#include <filesystem>
#include <optional>

namespace bundlesearch {

// Whether `item` is a folder, or is there at all; false for an empty path or one that cannot be
// looked at.
bool isFolder(const std::filesystem::path& item);
bool itemExists(const std::filesystem::path& item);

// The folder kept from the last choice; empty when there is none.
std::filesystem::path keptFolder(platform::SpecialFolders& folders);

// Kept for the next start. Losing it costs a question then, no more: a failure is not reported.
void keepFolder(platform::SpecialFolders& folders, const std::filesystem::path& folder);

// ~/Applications/iTunes.app when it is a folder, else "iTunes.app" in the kept folder when
// something of that name is there; nothing otherwise.
std::optional<std::filesystem::path> knownBundle(platform::SpecialFolders& folders);

}  // namespace bundlesearch
