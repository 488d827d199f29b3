// The patch as a whole: the nine preferences, the permission script run with administrator
// rights, the text styles and the genre names of one iTunes language folder.
#pragma once

#include "model/SettingsModel.h"
#include "patcher/PatchServices.h"

#include <filesystem>
#include <string>
#include <vector>

namespace patcher {

// Given "Localizable.strings" of the chosen language folder. Success when every part ran; the
// first failure otherwise, what was done before it staying done. The preferences are always
// written.
platform::Outcome<> ApplyPatch(const std::filesystem::path& localizableStrings, const model::Choices& choices,
                               const std::vector<std::string>& innerFontName, const PatchServices& services);

}  // namespace patcher
