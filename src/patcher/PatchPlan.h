// The whole patch worked out before anything is written: what each step would write, or why it
// would fail. The apply writes nothing unless its plan works; the preview shows the same plan.
#pragma once

#include "model/SettingsModel.h"
#include "patcher/GenrePatch.h"
#include "patcher/PatchFiles.h"
#include "patcher/PatchServices.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"
#include "platform/Outcome.h"

#include <filesystem>
#include <string>
#include <vector>

namespace patcher {

struct PatchPlan {
    std::vector<PreferenceWrite> preferences;  // one per preference row, in table order
    platform::Outcome<std::vector<platform::PreferenceReading>> preferencesNow;
    platform::Outcome<StylesPlan> styles;
    platform::Outcome<GenrePlan> genres;
    bool localize = true;  // the genre names go back to iTunes' own

    // Success when every step would succeed; otherwise the failure of the first step that would
    // not, in the order the apply writes them.
    platform::Outcome<> feasible() const;
};

// Reads every file the patch edits (those of the language folder in the open `languageFolder`)
// and works out what it would write, writing nothing. A folder that could not be opened is the
// failure of both its steps.
PatchPlan planPatch(const platform::Outcome<OpenedFolder>& languageFolder, const model::Choices& choices,
                    const std::vector<std::string>& innerFontName, const PreviewServices& services);

}  // namespace patcher
