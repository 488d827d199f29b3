// The patch as a whole: the nine preferences, the permission script run with administrator
// rights, the text styles and the genre names of one iTunes language folder.
#pragma once

#include "model/SettingsModel.h"
#include "patcher/PatchServices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace patcher {

// Given "Localizable.strings" of the chosen language folder. All or nothing: every step is
// worked out first, and when one would fail nothing is written and no password is asked; then
// the administrator step, the text styles, the genre names and the nine preferences. A failure
// that only the writing shows (a full disk) leaves each file whole, and is the one returned.
platform::Outcome<> ApplyPatch(const std::filesystem::path& localizableStrings, const model::Choices& choices,
                               const std::vector<std::string>& innerFontName, const PatchServices& services);

}  // namespace patcher
