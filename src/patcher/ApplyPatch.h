// The patch as a whole: the nine preferences, the permission script run with administrator
// rights, the text styles and the genre names of one iTunes language folder.
#pragma once

#include "patcher/SettingsModel.h"
#include "platform/Platform.h"

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace patcher {

// What the patch reaches outside its process through.
struct PatchServices {
    platform::PreferenceWriter& preferences;
    platform::PermissionScripts& scripts;
    platform::ElevatedLauncher& launcher;
    platform::PlistConverter& converter;
    std::filesystem::path home;       // where ".velarion.sh" is written
    std::filesystem::path genreList;  // the program's "genre.txt"
    uid_t user;                       // who the language folder is handed to
    // Called while the patch waits (for the password, for the script): the caller keeps its
    // window painted and serves no input.
    std::function<void()> whileWaiting;
};

// Given "Localizable.strings" of the chosen language folder. True when every part ran; false at
// the first failure, what was done before it staying done. The preferences are always written.
bool ApplyPatch(const std::filesystem::path& localizableStrings, const model::Choices& choices,
                const std::vector<std::string>& innerFontName, const PatchServices& services);

}  // namespace patcher
