// The one step that needs administrator rights: velarion-grant, the program's own helper, run
// through the authorized shell, hands the language folder and its two files to the user.
#pragma once

#include "patcher/PatchServices.h"
#include "platform/AtomicFile.h"
#include "platform/Outcome.h"

#include <sys/types.h>

#include <filesystem>
#include <vector>

namespace patcher {

// Whether the handover would change nothing: the open language folder, which `user` may write,
// and its two files, as descriptors opened on them show them, already belong to `user`.
bool nothingToHandOver(const platform::Folder& folder, uid_t user);

// Runs the helper with administrator rights on the folder of `localizableStrings` (an absolute
// path), reads its result lines and its exit status, then confirms that the folder and its two
// files belong to the user. Links above the bundle are resolved first (a home reached through a
// link is common); inside the bundle the helper follows none. Nothing is written anywhere, in
// the home folder least of all: root is given only the helper's path and the folder's.
// Failures: Cancelled, NotAuthorized, NoAgent or TimedOut, as the password request was settled
// (nothing has run then); NotFound when the folder holding the bundle is not there; HelperFailed
// with the item and the reason when the helper could not start, refused an item or could not
// hand it over.
platform::Outcome<> handFoldersOver(const std::filesystem::path& localizableStrings, const PatchServices& services);

// The same for several language folders in one run of the helper, so one password covers them
// all; the helper checks every folder before it hands anything over. A failure names the item of
// the folder it concerns.
platform::Outcome<> handFoldersOver(const std::vector<std::filesystem::path>& localizableStrings,
                                    const PatchServices& services);

}  // namespace patcher
