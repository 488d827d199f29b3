// The patch as a whole: the nine preferences, the permission script run with administrator
// rights, the text styles and the genre names of one iTunes language folder.
#pragma once

#include "model/SettingsModel.h"
#include "patcher/PatchServices.h"

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace patcher {

// Given "Localizable.strings" of the chosen language folder. All or nothing: every step is
// worked out first, and when one would fail nothing is written and no password is asked; then
// the administrator step, the text styles, the genre names and the nine preferences. A failure
// that only the writing shows (a full disk) leaves each file whole, and is the one returned.
platform::Outcome<> ApplyPatch(const std::filesystem::path& localizableStrings, const model::Choices& choices,
                               const std::vector<std::string>& innerFontName, const PatchServices& services);

// One language folder of a patch of several: its "Localizable.strings" and the choices for it.
struct FolderPatch {
    std::filesystem::path localizableStrings;
    model::Choices choices;
};

struct FoldersPatched {
    // The first failure; when it came after some folders were written, `written` names them.
    platform::Outcome<> outcome;
    std::vector<std::filesystem::path> written;  // the language folders written, in order
    // Of those, the folders that could not be opened for the sync that makes their renames
    // durable (searchable, not readable): written all the same.
    std::vector<std::filesystem::path> unsynced;
    bool preferencesWritten = false;
    // Asked to stop: the folders before were written whole, the others not at all.
    bool stopped = false;
};

// The patch of several language folders as one: every folder's plan first, and when one would
// fail nothing is written anywhere and no password asked; then one administrator step for all
// of them, each folder's text styles and genre names, and last the nine preferences, once (with
// the last folder's choices). `stopRequested` is asked before the password and before each
// folder is written: when it says yes nothing more is written. ApplyPatch is the patch of one folder.
FoldersPatched ApplyPatchToFolders(const std::vector<FolderPatch>& folders,
                                   const std::vector<std::string>& innerFontName, const PatchServices& services,
                                   const std::function<bool()>& stopRequested = {});

}  // namespace patcher
