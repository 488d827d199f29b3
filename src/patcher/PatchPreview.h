// What an apply with the given choices would change, worked out by the patch's own steps in a
// mode that writes nothing: no file of the language folder or the preferences is touched and no
// password is asked.
#pragma once

#include "model/SettingsModel.h"
#include "patcher/PatchServices.h"
#include "patcher/TextStyles.h"
#include "platform/Platform.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace patcher {

struct PreferencePreview {
    std::string key;
    std::optional<platform::PreferenceReading> now;  // nothing when the domain cannot be read
    platform::PreferenceValue after;
};

struct StylePreview {
    std::string style;                  // as iTunes names it
    std::string styleKey;               // the settings style whose menus feed it
    std::optional<StyleEntries> now;    // nothing when the style is not in the file
    std::optional<StyleEntries> after;  // nothing when the step would fail
};

struct GenrePreview {
    std::string key;
    std::optional<std::string> now;  // nothing where the key does not occur
    std::optional<std::string> after;
};

struct PatchPreview {
    std::filesystem::path folder;                // the language folder the apply would write
    std::vector<PreferencePreview> preferences;  // the nine, in the order they are written
    std::vector<StylePreview> styles;            // the twelve, in the order they are rewritten
    platform::Outcome<> stylesStep;              // why the text-style step would fail, if it would
    bool genresPatchedNow = false;               // the genre backup is there
    bool genresPatchedAfter = false;
    platform::Outcome<> genresStep;    // why the genre step would fail, if it would
    std::vector<GenrePreview> genres;  // each entry of the genre list, when readable
};

// Given "Localizable.strings" of the chosen language folder.
PatchPreview PreviewPatch(const std::filesystem::path& localizableStrings, const model::Choices& choices,
                          const std::vector<std::string>& innerFontName, const PreviewServices& services);

}  // namespace patcher
