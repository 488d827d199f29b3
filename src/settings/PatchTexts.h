// What the preview and the restore tell the user: the Japanese texts of their dialogs, made from
// what the patcher found or did. Plain C++.
#pragma once

#include "patcher/PatchPreview.h"
#include "patcher/RestoreAsShipped.h"
#include "platform/Platform.h"

#include <string>

namespace patchtexts {

// The preview dialog: what the apply would write, line by line, in its details.
platform::Alert previewAlert(const patcher::PatchPreview& preview);
// The preview when the language folder is not there.
platform::Alert previewNotFoundAlert();

// The question asked before anything is put back.
platform::Question restoreQuestion();
// The outcome of a restore, part by part.
platform::Alert restoreAlert(const patcher::RestoreReport& report);
platform::Alert restoreNotFoundAlert();

}  // namespace patchtexts
