// File chores shared by the text-style step, the genre step and the restore.
#pragma once

#include "platform/Outcome.h"

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace patcher {

// Whether anything at all (a link, even a dangling one) stands at `path`: a backup that is
// there in any form is never replaced.
bool somethingAt(const std::filesystem::path& path);

// Writes `original` as the backup, with the original's permission bits `mode`, unless one
// exists. The backup appears whole or not at all, as it is kept for good once it is there.
platform::Outcome<> backupOnce(const std::filesystem::path& backup, std::string_view original, mode_t mode);

enum class PutBack { Done, NoBackup };

// Renames `backup` over `file`: one rename, so `file` is either as it was or the backup, and
// the backup is gone. NoBackup, and nothing touched, when there is none.
platform::Outcome<PutBack> putBackupBack(const std::filesystem::path& backup, const std::filesystem::path& file);

// The permission bits of a regular file, for its backup.
platform::Outcome<mode_t> fileMode(const std::filesystem::path& file);

}  // namespace patcher
