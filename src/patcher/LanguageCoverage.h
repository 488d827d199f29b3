// Which faces the patch would give iTunes that lack the letters of the folder's language: iTunes
// draws such text as boxes, so the user is asked before anything is written.
#pragma once

#include "model/SettingsModel.h"
#include "platform/Platform.h"

#include <optional>
#include <string>
#include <vector>

namespace patcher {

// A face chosen for one or more of the styles the patch writes.
struct FaceWithoutLanguage {
    std::string fullName;  // as the name menus show it
    std::string postScriptName;
    std::vector<std::string> styleKeys;  // settings style keys, in the order the patch writes them
};

// The faces of the twelve styles the patch writes whose letters do not cover the language of the
// chosen folder, each once, in the order they are first used. A face the report does not know and
// a style without a face are left to the patch, which refuses them.
std::vector<FaceWithoutLanguage> facesWithoutLanguage(const model::Choices& choices,
                                                      const std::vector<std::string>& innerFontName,
                                                      platform::FontReport& fonts);

// A face of the name menus (`innerFontName`) that has the letters of the chosen folder's
// language, for the user to choose instead: the one the report matches first for text of that
// language. Nothing when that face is not among the menus' rows or lacks the letters too.
std::optional<platform::FontFace> faceWithLanguage(const model::Choices& choices,
                                                   const std::vector<std::string>& innerFontName,
                                                   platform::FontReport& fonts);

}  // namespace patcher
