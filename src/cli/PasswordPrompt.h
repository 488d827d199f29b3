// What the terminal says before pkexec asks for the administrator password in English: what is
// asked and for which folders, and, where this pkexec's own text agent cannot take a typed
// password at all, the two ways that work.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace cli {

// One line: the password is asked so that the folders given to the helper (its arguments, the
// language folders' paths) become the user's to change.
std::string passwordLine(const std::vector<std::string>& folders);

// Said before the prompt of a pkexec older than 124 (`version`); empty for a newer one or when its
// version is not known.
std::string oldPkexecWarning(std::optional<int> version);

}  // namespace cli
