/*
 * Works out a PatchPlan by reading the preference values the writes would change and planning the
 * text-style and genre steps in the open language folder; feasible then reports the first part of
 * the plan that would fail.
 */
#include "patcher/PatchPlan.h"

namespace patcher {

namespace {

// The keys are kept in the writes' order, so the reading at each position belongs to the write at
// that position, which is how the preview pairs them.
std::vector<std::string> keysOf(const std::vector<PreferenceWrite>& writes) {
    std::vector<std::string> keys;
    for (const PreferenceWrite& w : writes) keys.push_back(w.key);
    return keys;
}

}  // namespace

PatchPlan planPatch(const platform::Outcome<OpenedFolder>& languageFolder, const model::Choices& choices,
                    const std::vector<std::string>& innerFontName, const PreviewServices& services) {
    std::vector<PreferenceWrite> writes = preferenceWrites(choices);
    const bool localize = choices.selected(kLocalizeGenresButton);
    // The preferences are read even when the folder could not be opened, so their rows can still
    // be shown.
    auto now = services.preferences.read(keysOf(writes));
    PatchPlan plan{std::move(writes), std::move(now), StylesPlan{}, GenrePlan{}, localize};
    if (!languageFolder) {
        plan.styles = languageFolder.failure();
        plan.genres = languageFolder.failure();
        return plan;
    }
    const platform::Folder folder = languageFolder->folder();
    plan.styles = planTextStyles(folder, choices, innerFontName);
    plan.genres = planGenreStep(folder, localize, services.genreList, services.converter);
    return plan;
}

platform::Outcome<> PatchPlan::feasible() const {
    if (!styles) return styles.failure();
    if (!genres) return genres.failure();
    // A domain that is no property list is moved aside and written afresh; one that cannot be
    // read at all cannot be written either.
    if (!preferencesNow && preferencesNow.failure().kind != platform::FailureKind::NotAPropertyList)
        return preferencesNow.failure();
    return {};
}

}  // namespace patcher
