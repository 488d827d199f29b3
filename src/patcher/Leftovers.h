// What an earlier run may have left: a temporary file of the program's own pattern beside a file
// it replaces, when the run ended between the file's creation and its removal (a crash, a power
// cut). Removed at start, so they do not pile up beside iTunes' files.
#pragma once

#include <filesystem>
#include <vector>

namespace patcher {

// Removes the leftovers in the bundle's language folders, the Preferences folder and the
// temporary folder (only files of the program's pattern, only beside the files it writes; a
// folder this account may not change is passed over). Returns what it removed.
std::vector<std::filesystem::path> removeLeftovers(const std::filesystem::path& bundle,
                                                   const std::filesystem::path& preferences,
                                                   const std::filesystem::path& temporary);

}  // namespace patcher
