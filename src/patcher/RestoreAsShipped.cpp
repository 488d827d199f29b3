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

PartOutcome outcomeOf(PutBack put) {
    switch (put) {
    case PutBack::Done: return PartOutcome::Restored;
    case PutBack::NoBackup: return PartOutcome::NoBackup;
    case PutBack::Failed: return PartOutcome::Failed;
    }
    return PartOutcome::Failed;
}

// A file and the backup that holds it as shipped.
struct BackedUpFile {
    const char* file;
    const char* backup;
    PartOutcome RestoreReport::*outcome;
};

constexpr BackedUpFile kBackedUp[] = {
    {model::kTextStylesFile, model::kTextStylesBackup, &RestoreReport::textStyles},
    {model::kLocalizableFile, model::kLocalizableBackup, &RestoreReport::genres},
};

void restore(const fs::path& strings, const PatchServices& services, RestoreReport& report) {
    const fs::path folder = strings.parent_path();
    bool anyBackup = false;
    for (const BackedUpFile& f : kBackedUp) anyBackup |= somethingAt(folder / f.backup);
    // Without a backup no resource file changes, so there is nothing to ask the password for.
    if (anyBackup && !openPermissions(strings, services)) return;
    report.permitted = true;
    // Each part on its own: one that fails leaves its file as it was and the others still go back.
    for (const BackedUpFile& f : kBackedUp)
        report.*f.outcome = outcomeOf(putBackupBack(folder / f.backup, folder / f.file));
    report.preferences = services.preferences.remove(preferenceKeys()) ? PartOutcome::Restored : PartOutcome::Failed;
}

}  // namespace

bool RestoreReport::complete() const {
    auto done = [](PartOutcome o) { return o == PartOutcome::Restored || o == PartOutcome::NoBackup; };
    return permitted && done(textStyles) && done(genres) && done(preferences);
}

RestoreReport RestoreAsShipped(const fs::path& localizableStrings, const PatchServices& services) {
    RestoreReport report;
    try {
        // The script names the folder for a shell that may start anywhere.
        restore(fs::absolute(localizableStrings), services, report);
    } catch (const std::exception&) {
        // What was not reached stays NotRun, and as it was.
    }
    return report;
}

}  // namespace patcher
