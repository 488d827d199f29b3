// Every Japanese text the program's dialogs show, made from what the commands found or did:
// the folder chooser of the start-up, the apply's outcomes, the preview and the restore, and
// the explanation of each kind of failure. Plain C++.
#pragma once

#include "patcher/PatchPreview.h"
#include "patcher/RestoreAsShipped.h"
#include "platform/Outcome.h"
#include "platform/Platform.h"

#include <string>

namespace dialogtexts {

// The chooser the start-up shows while it looks for "iTunes.app".
platform::FolderChooserTexts bundleChooser();

// What happened, for the explanation of a failure: the item, the reason and what the user can
// do about it.
std::string failureExplanation(const platform::Failure& failure);

// The apply's outcomes.
platform::Alert patched();
// Patched, but the settings could not be stored: `why` says what failed.
platform::Alert patchedButNotSaved(const platform::Failure& why);
platform::Alert patchFailed(const platform::Failure& failure);
platform::Alert patchNotFound();
// A needed object is missing (no located bundle).
platform::Alert unknownError();

// The preview dialog: what the apply would write, line by line, in its details.
platform::Alert previewAlert(const patcher::PatchPreview& preview);
// The preview when the language folder is not there.
platform::Alert previewNotFoundAlert();

// The question asked before anything is put back.
platform::Question restoreQuestion();
// The outcome of a restore, part by part.
platform::Alert restoreAlert(const patcher::RestoreReport& report);
platform::Alert restoreNotFoundAlert();
// Appended to a restore's explanation when its settings could not be stored.
std::string settingsNotSaved(const platform::Failure& why);

// Asked before the window closes with choices that were neither applied nor restored.
platform::ThreeWayQuestion closeWithChanges();

// The chooser asked again after `chosen` held no "iTunes.app": it says so, then asks as before.
platform::FolderChooserTexts bundleChooserAgain(const std::filesystem::path& chosen);

// Said once the window is up when the settings file `file` could not be read: defaults are
// shown, and the next save keeps the file aside as `aside`.
platform::Alert unreadableSettings(const std::filesystem::path& file, const std::filesystem::path& aside);

// Neither HOME nor the account names a home folder: the program does not start.
platform::Alert noHome();

}  // namespace dialogtexts
