#include "patcher/ApplyPatch.h"

#include "patcher/GenrePatch.h"
#include "patcher/PermissionStep.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"

#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

bool patch(const fs::path& localizableStrings, const model::Choices& choices,
           const std::vector<std::string>& innerFontName, const PatchServices& services) {
    // All nine are written whatever happens later; one that could not be stored still fails
    // the patch rather than be reported as done.
    bool preferencesWritten = true;
    for (const PreferenceWrite& w : preferenceWrites(choices))
        preferencesWritten &= services.preferences.write(w.key, w.value);

    if (!openPermissions(localizableStrings, services)) return false;
    if (!rewriteTextStyles(localizableStrings.parent_path(), choices, innerFontName)) return false;
    const bool localize = choices.selected("chgGnrDefaultButton");
    if (!patchGenres(localizableStrings, localize, services.genreList, services.converter)) return false;
    return preferencesWritten;
}

}  // namespace

bool ApplyPatch(const fs::path& localizableStrings, const model::Choices& choices,
                const std::vector<std::string>& innerFontName, const PatchServices& services) {
    try {
        // The script names the folder for a shell that may start anywhere.
        return patch(fs::absolute(localizableStrings), choices, innerFontName, services);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace patcher
