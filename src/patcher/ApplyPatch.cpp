#include "patcher/ApplyPatch.h"

#include "patcher/GenrePatch.h"
#include "patcher/PatchFiles.h"
#include "patcher/PatchPlan.h"
#include "patcher/PermissionStep.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"
#include "patcher/WhileWaiting.h"

#include <algorithm>
#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

// The domain as the user had it is kept once, for the restore; then all nine in one go.
platform::Outcome<> writePreferences(const std::vector<PreferenceWrite>& writes, platform::PreferenceWriter& domain) {
    if (platform::Outcome<> kept = domain.keepBackup(); !kept) return kept;
    return domain.write(writes);
}

// The handover, unless the caller asks for it only where it would change something and it would
// change nothing for any folder.
platform::Outcome<> handOverIfNeeded(const std::vector<fs::path>& strings,
                                     const std::vector<platform::Outcome<OpenedFolder>>& opened,
                                     const PatchServices& services) {
    if (services.handOverOnlyWhenNeeded && !services.asRoot &&
        std::all_of(opened.begin(), opened.end(), [&](const platform::Outcome<OpenedFolder>& folder) {
            return folder && nothingToHandOver(folder->folder(), services.user);
        }))
        return {};
    return handFoldersOver(strings, services);
}

// Nothing is written, and no password asked, unless every step of every folder can be done.
// Each folder is opened once: what the plan read is what the steps write.
FoldersPatched patch(const std::vector<FolderPatch>& folders, const std::vector<std::string>& innerFontName,
                     const PatchServices& services, const std::function<bool()>& stopRequested) {
    FoldersPatched result;
    std::vector<platform::Outcome<OpenedFolder>> opened;
    std::vector<PatchPlan> plans;
    std::vector<fs::path> strings;
    opened.reserve(folders.size());
    for (const FolderPatch& folder : folders) {
        // The helper is given the folder as an absolute path, whatever the current folder is.
        strings.push_back(fs::absolute(folder.localizableStrings));
        opened.push_back(openLanguageFolder(strings.back().parent_path()));
        plans.push_back(whileWaitingFor(
            [&] { return planPatch(opened.back(), folder.choices, innerFontName, planServices(services)); },
            services.whileWaiting));
        if (auto feasible = plans.back().feasible(); !feasible) {
            result.outcome = feasible;
            return result;
        }
    }
    if (plans.empty()) return result;
    // The preferences are written last, but proved writable first: a domain that could not be
    // written would leave the bundle patched and the apply half done. Tried here, not in the
    // plan: the preview shares the plan and makes no file, not even a trial one.
    if (auto writable = services.preferences.canWrite(); !writable) {
        result.outcome = writable;
        return result;
    }
    // Stopped while the plans were worked out: nobody needs asking for a password.
    result.stopped = stopRequested && stopRequested();
    if (result.stopped) return result;
    if (auto granted = handOverIfNeeded(strings, opened, services); !granted) {
        // A password request ended by the stop is the stop, not a failure of its own.
        result.stopped = stopRequested && stopRequested();
        if (!result.stopped) result.outcome = granted;
        return result;
    }
    for (std::size_t i = 0; i < plans.size(); ++i) {
        result.stopped = stopRequested && stopRequested();
        if (result.stopped) return result;
        const platform::Folder folder = opened[i]->folder();
        if (auto styles = writeTextStyles(folder, *plans[i].styles); !styles)
            result.outcome = styles;
        else if (auto genres = writeGenres(folder, *plans[i].genres); !genres)
            result.outcome = genres;
        if (!result.outcome) return result;
        result.written.push_back(opened[i]->path);
        if (!platform::canSyncFolder(folder)) result.unsynced.push_back(opened[i]->path);
    }
    result.stopped = stopRequested && stopRequested();
    if (result.stopped) return result;
    result.outcome = writePreferences(plans.back().preferences, services.preferences);
    result.preferencesWritten = result.outcome.ok();
    return result;
}

}  // namespace

platform::Outcome<> ApplyPatch(const fs::path& localizableStrings, const model::Choices& choices,
                               const std::vector<std::string>& innerFontName, const PatchServices& services) {
    return ApplyPatchToFolders({{localizableStrings, choices}}, innerFontName, services).outcome;
}

FoldersPatched ApplyPatchToFolders(const std::vector<FolderPatch>& folders,
                                   const std::vector<std::string>& innerFontName, const PatchServices& services,
                                   const std::function<bool()>& stopRequested) {
    try {
        return patch(folders, innerFontName, services, stopRequested);
    } catch (const std::exception& e) {
        FoldersPatched failed;
        failed.outcome = platform::failure(platform::FailureKind::Internal,
                                           folders.empty() ? fs::path() : folders.front().localizableStrings, e.what());
        return failed;
    }
}

}  // namespace patcher
