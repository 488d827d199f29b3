// Putting iTunes back as shipped: both backups renamed over the files they were taken from, and
// the nine preference keys removed so that iTunes uses its own defaults.
#pragma once

#include "patcher/PatchServices.h"

#include <filesystem>
#include <functional>
#include <vector>

namespace patcher {

enum class PartOutcome { NotRun, Restored, NoBackup };

struct RestoreReport {
    // A failure: the password request was cancelled or refused (or the permission step failed
    // otherwise), and nothing at all was changed.
    platform::Outcome<> permission;
    // Each part: not run, put back, nothing to put back, or the failure that left its file as
    // it was.
    platform::Outcome<PartOutcome> textStyles = PartOutcome::NotRun;
    platform::Outcome<PartOutcome> genres = PartOutcome::NotRun;
    // Restored: the nine keys are as they were before the first patch (or, with no backup of
    // them, gone), `preferencesChanged` of them changed by the restore.
    platform::Outcome<PartOutcome> preferences = PartOutcome::NotRun;
    int preferencesChanged = 0;

    // Every part done or with nothing to put back.
    bool complete() const;
};

// Given "Localizable.strings" of the chosen language folder. The password is asked (once, by the
// permission step of the patch) only when there is a backup to put back. Each file is renamed
// in one step, so each is either as it was or as shipped, whatever fails.
RestoreReport RestoreAsShipped(const std::filesystem::path& localizableStrings, const PatchServices& services);

// The restore of several language folders as one: one run of the helper (one password) for all
// the folders that have a backup to put back, then each folder as RestoreAsShipped does it, in
// order. A cancelled or refused password request changes nothing anywhere and is every folder's
// `permission`. `stopRequested` is asked before the password and before each folder after the
// first: when it says yes, nothing more is changed.
struct FoldersRestored {
    std::vector<RestoreReport> reports;  // one per folder reached, in the order given
    bool stopped = false;                // the folders past `reports` were left as they were
};
FoldersRestored RestoreFoldersAsShipped(const std::vector<std::filesystem::path>& localizableStrings,
                                        const PatchServices& services, const std::function<bool()>& stopRequested = {});

}  // namespace patcher
