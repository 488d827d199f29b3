// File chores shared by the text-style step, the genre step and the restore.
//
// The steps act on the language folder through one descriptor opened before they read anything:
// every read, backup, replacement and rename after that is by name in that folder, so a folder
// swapped for a link on the way (by whoever else can write above it) cannot redirect them.
#pragma once

#include "platform/AtomicFile.h"
#include "platform/Outcome.h"
#include "platform/SafeFolder.h"

#include <sys/types.h>

#include <filesystem>
#include <string_view>

namespace patcher {

// The language folder, open for the steps that follow.
struct OpenedFolder {
    platform::UniqueFd fd;
    std::filesystem::path path;
    platform::Folder folder() const { return {fd.get(), path}; }
};

// `folder` with the links above its bundle resolved (a home reached through a link is common)
// and none inside it followed: the path the helper is given and root walks.
platform::Outcome<std::filesystem::path> resolvedLanguageFolder(const std::filesystem::path& folder);

// Opens the language folder for the steps. As root it is walked from "/" without following any
// link (as the helper walks it), since others may control the folders on the way; for the user
// the links on the path are the user's own and are followed.
platform::Outcome<OpenedFolder> openLanguageFolder(const std::filesystem::path& folder);

// Whether anything at all (a link, even a dangling one) stands at `name` in `folder`, or at
// `path`: a backup that is there in any form is never replaced.
bool somethingAt(const std::filesystem::path& path);
bool somethingAt(const platform::Folder& folder, std::string_view name);

// Writes `original` as the backup, with the original's permission bits `mode`, unless one
// exists. The backup appears whole or not at all, as it is kept for good once it is there.
platform::Outcome<> backupOnce(const std::filesystem::path& backup, std::string_view original, mode_t mode);
// In a folder, the backup takes the owner and group of the original as it was read.
platform::Outcome<> backupOnce(const platform::Folder& folder, std::string_view backup, std::string_view original,
                               mode_t mode, platform::FileOwner owner);

enum class PutBack { Done, NoBackup };

// Renames `backup` over `file` in `folder`: one rename, so `file` is either as it was or the
// backup, and the backup is gone. NoBackup, and nothing touched, when there is none. Root renames
// in another user's folder as that user.
platform::Outcome<PutBack> putBackupBack(const platform::Folder& folder, std::string_view backup,
                                         std::string_view file);

// The permission bits of a regular file (never through a link), for its backup.
platform::Outcome<mode_t> fileMode(const std::filesystem::path& file);
platform::Outcome<mode_t> fileMode(const platform::Folder& folder, std::string_view name);

}  // namespace patcher
