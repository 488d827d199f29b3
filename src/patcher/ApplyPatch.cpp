#include "patcher/ApplyPatch.h"

#include "patcher/GenrePatch.h"
#include "patcher/PermissionStep.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"

#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

platform::Outcome<> patch(const fs::path& localizableStrings, const model::Choices& choices,
                          const std::vector<std::string>& innerFontName, const PatchServices& services) {
    // All nine are written whatever happens later; one that could not be stored still fails
    // the patch rather than be reported as done.
    platform::Outcome<> preferences;
    for (const PreferenceWrite& w : preferenceWrites(choices)) {
        platform::Outcome<> written = services.preferences.write(w.key, w.value);
        if (preferences && !written) preferences = written;
    }
    if (auto opened = openPermissions(localizableStrings, services); !opened) return opened;
    if (auto styles = rewriteTextStyles(localizableStrings.parent_path(), choices, innerFontName); !styles)
        return styles;
    const bool localize = choices.selected("chgGnrDefaultButton");
    if (auto genres = patchGenres(localizableStrings, localize, services.genreList, services.converter); !genres)
        return genres;
    return preferences;
}

}  // namespace

platform::Outcome<> ApplyPatch(const fs::path& localizableStrings, const model::Choices& choices,
                               const std::vector<std::string>& innerFontName, const PatchServices& services) {
    try {
        // The helper is given the folder as an absolute path, whatever the current folder is.
        return patch(fs::absolute(localizableStrings), choices, innerFontName, services);
    } catch (const std::exception& e) {
        return platform::failure(platform::FailureKind::Internal, localizableStrings, e.what());
    }
}

}  // namespace patcher
