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

// The two resource files put back from their backups in the language folder, opened once before
// anything is asked: the backups looked for are the ones put back.
void restoreResources(const fs::path& strings, const PatchServices& services, RestoreReport& report) {
    const platform::Outcome<OpenedFolder> opened = openLanguageFolder(strings.parent_path());
    if (!opened) {
        // No folder, no backup in it: nothing of iTunes' to put back.
        const bool missing = opened.failure().kind == platform::FailureKind::NotFound;
        for (const BackedUpFile& f : kBackedUp)
            report.*f.outcome = missing ? platform::Outcome<PartOutcome>(PartOutcome::NoBackup) : opened.failure();
        return;
    }
    const platform::Folder folder = opened->folder();
    bool anyBackup = false;
    for (const BackedUpFile& f : kBackedUp) anyBackup |= somethingAt(folder, f.backup);
    // Without a backup no resource file changes, so there is nothing to ask the password for.
    if (anyBackup) report.permission = handFoldersOver(strings, services);
    if (!report.permission) return;
    // Each part on its own: one that fails leaves its file as it was and the others still go back.
    for (const BackedUpFile& f : kBackedUp) report.*f.outcome = partOutcome(putBackupBack(folder, f.backup, f.file));
}

void restore(const fs::path& strings, const PatchServices& services, RestoreReport& report) {
    restoreResources(strings, services, report);
    if (!report.permission) return;
    const platform::Outcome<int> restored = services.preferences.restoreBackup(preferenceKeys());
    if (restored) report.preferencesChanged = *restored;
    report.preferences = restored ? platform::Outcome<PartOutcome>(PartOutcome::Restored) : restored.failure();
}

bool done(const platform::Outcome<PartOutcome>& part) {
    return part && (*part == PartOutcome::Restored || *part == PartOutcome::NoBackup);
}

}  // namespace

bool RestoreReport::complete() const { return permission && done(textStyles) && done(genres) && done(preferences); }

RestoreReport RestoreAsShipped(const fs::path& localizableStrings, const PatchServices& services) {
    RestoreReport report;
    try {
        // The helper is given the folder as an absolute path, whatever the current folder is.
        restore(fs::absolute(localizableStrings), services, report);
    } catch (const std::exception& e) {
        // The failure goes to the part it stopped; what was not reached stays NotRun, and as it was.
        const platform::Failure escaped =
            platform::failure(platform::FailureKind::Internal, localizableStrings, e.what());
        if (!report.permission) return report;
        bool placed = false;
        for (auto part : {&RestoreReport::textStyles, &RestoreReport::genres, &RestoreReport::preferences}) {
            platform::Outcome<PartOutcome>& outcome = report.*part;
            if (placed || !outcome || *outcome != PartOutcome::NotRun) continue;
            outcome = escaped;
            placed = true;
        }
        if (!placed) report.permission = escaped;
    }
    return report;
}

}  // namespace patcher
