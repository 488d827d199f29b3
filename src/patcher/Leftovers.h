// What an earlier run may have left: a temporary file of the program's own pattern beside a file
// it replaces, when the run ended between the file's creation and its removal (a crash, a power
// cut). Removed at start, so they do not pile up beside iTunes' files.
#pragma once

#include <filesystem>
#include <vector>

namespace patcher {

// Removes the leftovers in the bundle's language folders and the Preferences folder: only plain
// files of the program's pattern beside the files it writes, and only those this process's user
// owns (anything else there is someone else's). Each folder is opened without links and its
// files removed by name in it, never by path; a folder that cannot be opened is passed over.
// Returns what it removed.
std::vector<std::filesystem::path> removeLeftovers(const std::filesystem::path& bundle,
                                                   const std::filesystem::path& preferences);

}  // namespace patcher
