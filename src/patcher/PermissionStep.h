// The one step that needs administrator rights: the permission script, run through the
// authorized shell, hands the language folder and its two files to the user.
#pragma once

#include "patcher/PatchServices.h"

#include <filesystem>

namespace patcher {

// Writes ".velarion.sh" for the folder of `localizableStrings` (an absolute path), runs it with
// administrator rights and waits for it to end; the script is gone afterwards. A failure when it
// could not be written or the password request was cancelled or refused: then nothing
// privileged has run.
platform::Outcome<> openPermissions(const std::filesystem::path& localizableStrings, const PatchServices& services);

}  // namespace patcher
