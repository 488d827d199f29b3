// The failure vocabulary every dialog and terminal line shares: which step a failed item belongs
// to, what happened to it, and the system's reason in Japanese.
#pragma once

#include "platform/Outcome.h"

#include <filesystem>
#include <string>

namespace dialogtexts {

// A name the user should read as one (a file, a folder), in 「」.
std::string quoted(const std::filesystem::path& item);

// What happened to the failed item and why, without the step it belongs to.
std::string whatHappened(const platform::Failure& failure);

// What happened, for the explanation of a failure: the item, the reason and what the user can
// do about it.
std::string failureExplanation(const platform::Failure& failure);

// The language folder, or its "Localizable.strings", is not there.
inline constexpr const char* kNotFoundExplanation = "iTunes あるいは 言語リソースが見つかりません。";
// That, with the folder named: missing as a whole, or without its "Localizable.strings".
std::string notFoundExplanation(const std::filesystem::path& folder);

}  // namespace dialogtexts
