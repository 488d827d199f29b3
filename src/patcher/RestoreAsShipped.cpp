#include "patcher/RestoreAsShipped.h"

#include "patcher/GenrePatch.h"
#include "patcher/PatchFiles.h"
#include "patcher/PermissionStep.h"
#include "patcher/PreferenceCommands.h"
#include "patcher/TextStyles.h"

#include <exception>

namespace fs = std::filesystem;

namespace patcher {
namespace {

platform::Outcome<PartOutcome> partOutcome(const platform::Outcome<PutBack>& put) {
    if (!put) return put.failure();
    return *put == PutBack::Done ? PartOutcome::Restored : PartOutcome::NoBackup;
}

// A file and the backup that holds it as shipped.
struct BackedUpFile {
    const char* file;
    const char* backup;
    platform::Outcome<PartOutcome> RestoreReport::*outcome;
};

constexpr BackedUpFile kBackedUp[] = {
    {model::kTextStylesFile, model::kTextStylesBackup, &RestoreReport::textStyles},
    {model::kLocalizableFile, model::kLocalizableBackup, &RestoreReport::genres},
};

// A language folder to put back, opened once before anything is asked: the backups looked for
// are the ones put back.
struct FolderToRestore {
    fs::path strings;
    platform::Outcome<OpenedFolder> opened;
    bool anyBackup = false;
};

FolderToRestore lookInto(const fs::path& strings) {
    FolderToRestore f{strings, openLanguageFolder(strings.parent_path())};
    if (f.opened)
        for (const BackedUpFile& b : kBackedUp) f.anyBackup |= somethingAt(f.opened->folder(), b.backup);
    return f;
}

// The one password for all the folders: asked only when some folder has a backup to put back
// (without one no resource file changes) and, where the caller allows it, only when some folder
// is not the user's already.
platform::Outcome<> permissionFor(const std::vector<FolderToRestore>& folders, const PatchServices& services) {
    std::vector<fs::path> strings;
    bool needed = false;
    for (const FolderToRestore& f : folders) {
        if (!f.anyBackup) continue;
        strings.push_back(f.strings);
        needed |= !(services.handOverOnlyWhenNeeded && nothingToHandOver(f.opened->folder(), services.user));
    }
    if (strings.empty() || !needed) return {};
    return handFoldersOver(strings, services);
}

// The two resource files put back from their backups, each on its own: one that fails leaves
// its file as it was and the other still goes back.
void restoreResources(const FolderToRestore& f, RestoreReport& report) {
    if (!f.opened) {
        // No folder, no backup in it: nothing of iTunes' to put back.
        const bool missing = f.opened.failure().kind == platform::FailureKind::NotFound;
        for (const BackedUpFile& b : kBackedUp)
            report.*b.outcome = missing ? platform::Outcome<PartOutcome>(PartOutcome::NoBackup) : f.opened.failure();
        return;
    }
    for (const BackedUpFile& b : kBackedUp)
        report.*b.outcome = partOutcome(putBackupBack(f.opened->folder(), b.backup, b.file));
}

void restorePreferences(const PatchServices& services, RestoreReport& report) {
    const platform::Outcome<int> restored = services.preferences.restoreBackup(preferenceKeys());
    if (restored) report.preferencesChanged = *restored;
    report.preferences = restored ? platform::Outcome<PartOutcome>(PartOutcome::Restored) : restored.failure();
}

// What escaped goes to the part it stopped; what was not reached stays NotRun, and as it was.
void placeEscaped(RestoreReport& report, const fs::path& strings, const std::exception& e) {
    const platform::Failure escaped = platform::failure(platform::FailureKind::Internal, strings, e.what());
    if (!report.permission) return;
    for (auto part : {&RestoreReport::textStyles, &RestoreReport::genres, &RestoreReport::preferences}) {
        platform::Outcome<PartOutcome>& outcome = report.*part;
        if (!outcome || *outcome != PartOutcome::NotRun) continue;
        outcome = escaped;
        return;
    }
    report.permission = escaped;
}

bool done(const platform::Outcome<PartOutcome>& part) {
    return part && (*part == PartOutcome::Restored || *part == PartOutcome::NoBackup);
}

}  // namespace

bool RestoreReport::complete() const { return permission && done(textStyles) && done(genres) && done(preferences); }

RestoreReport RestoreAsShipped(const fs::path& localizableStrings, const PatchServices& services) {
    return RestoreFoldersAsShipped({localizableStrings}, services).reports.front();
}

FoldersRestored RestoreFoldersAsShipped(const std::vector<fs::path>& localizableStrings, const PatchServices& services,
                                        const std::function<bool()>& stopRequested) {
    FoldersRestored result;
    if (localizableStrings.empty()) return result;
    const auto stop = [&] { return stopRequested && stopRequested(); };
    std::vector<FolderToRestore> folders;
    platform::Outcome<> permission;
    try {
        // The helper is given the folders as absolute paths, whatever the current folder is.
        for (const fs::path& strings : localizableStrings) folders.push_back(lookInto(fs::absolute(strings)));
        result.stopped = stop();
        if (result.stopped) return result;
        permission = permissionFor(folders, services);
    } catch (const std::exception& e) {
        // Nothing was changed yet anywhere.
        permission = platform::failure(platform::FailureKind::Internal, localizableStrings.front(), e.what());
    }
    if (!permission) {
        // A password request ended by the stop is the stop; either way nothing was changed.
        result.reports.resize(localizableStrings.size());
        for (RestoreReport& report : result.reports) report.permission = permission;
        result.stopped = stop();
        return result;
    }
    for (std::size_t i = 0; i < localizableStrings.size(); ++i) {
        if (i > 0 && (result.stopped = stop())) return result;
        RestoreReport& report = result.reports.emplace_back();
        try {
            restoreResources(folders[i], report);
            restorePreferences(services, report);
        } catch (const std::exception& e) {
            placeEscaped(report, localizableStrings[i], e);
        }
    }
    return result;
}

}  // namespace patcher
