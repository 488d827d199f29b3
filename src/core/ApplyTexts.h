// The apply's dialogs: done, failed, stopped, the folder missing, and the question about faces
// without the folder's letters.
#pragma once

#include "patcher/LanguageCoverage.h"
#include "platform/Outcome.h"
#include "platform/Platform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace dialogtexts {

// The apply's outcomes.
platform::Alert patched();

// Patched, but the settings could not be stored: `why` says what failed.
platform::Alert patchedButNotSaved(const platform::Failure& why);

platform::Alert patchFailed(const platform::Failure& failure);

// A patch of several folders (`all`) that failed after `written` were written: the failure, then
// the folders written and those not.
platform::Alert patchFailed(const platform::Failure& failure, const std::vector<std::filesystem::path>& written,
                            const std::vector<std::filesystem::path>& all);

// Stopped (Ctrl-C) after `written` were written whole; the others and the preferences were not.
platform::Alert patchStopped(const std::vector<std::filesystem::path>& written,
                             const std::vector<std::filesystem::path>& all);

// The language folder, or its "Localizable.strings", is not there: the explanation names the
// folder.
platform::Alert patchNotFound(const std::filesystem::path& folder);

// Asked before the apply writes anything when chosen faces lack the letters of `language` (the
// language menu's row): each face with the styles that use it, and `withLetters`, an installed
// face that has them, when there is one; "キャンセル" is the default.
platform::Question facesWithoutLanguage(const std::vector<patcher::FaceWithoutLanguage>& faces,
                                        const std::string& language,
                                        const std::optional<platform::FontFace>& withLetters = std::nullopt);

// A needed object is missing (no located bundle).
platform::Alert unknownError();

// Appended to a restore's explanation when its settings could not be stored.
std::string settingsNotSaved(const platform::Failure& why);

}  // namespace dialogtexts
