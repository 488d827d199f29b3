// The restore's question and its report, part by part.
#pragma once

#include "patcher/RestoreAsShipped.h"
#include "platform/Platform.h"

#include <string>

namespace dialogtexts {

// The question asked before anything of the language folder `language` (the menu's row) is put
// back.
platform::Question restoreQuestion(const std::string& language);

// The outcome of a restore of that folder, part by part.
platform::Alert restoreAlert(const patcher::RestoreReport& report, const std::string& language);

platform::Alert restoreNotFoundAlert(const std::string& language);

}  // namespace dialogtexts
