#include "patcher/ApplyPatch.h"

#include "patcher/GenrePatch.h"
#include "patcher/PatchFiles.h"
#include "patcher/PatchPlan.h"
#include "patcher/PermissionStep.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"
#include "patcher/WhileWaiting.h"

#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

// The domain as the user had it is kept once, for the restore; then all nine in one go.
platform::Outcome<> writePreferences(const std::vector<PreferenceWrite>& writes, platform::PreferenceWriter& domain) {
    if (platform::Outcome<> kept = domain.keepBackup(); !kept) return kept;
    return domain.write(writes);
}

platform::Outcome<> patch(const fs::path& strings, const model::Choices& choices,
                          const std::vector<std::string>& innerFontName, const PatchServices& services) {
    // Nothing is written, and no password asked, unless every step can be done.
    // The folder is opened once: what the plan read is what the steps write.
    const platform::Outcome<OpenedFolder> opened = openLanguageFolder(strings.parent_path());
    const PatchPlan plan = whileWaitingFor(
        [&] { return planPatch(opened, choices, innerFontName, planServices(services)); }, services.whileWaiting);
    if (auto feasible = plan.feasible(); !feasible) return feasible;
    if (auto granted = openPermissions(strings, services); !granted) return granted;
    const platform::Folder folder = opened->folder();
    if (auto styles = writeTextStyles(folder, *plan.styles); !styles) return styles;
    if (auto genres = writeGenres(folder, *plan.genres); !genres) return genres;
    return writePreferences(plan.preferences, services.preferences);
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
