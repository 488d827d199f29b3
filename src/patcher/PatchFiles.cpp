/*
 * Does the file work of the patch steps by name inside one open language-folder descriptor:
 * opening that folder, testing whether a name is taken, writing a backup only when none exists,
 * renaming a backup back over its file and reading a file's permission bits. Each path-taking
 * overload hands its whole path to the folder-taking one with the current folder as the folder, so
 * the two forms behave alike, links included.
 */
#include "patcher/PatchFiles.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;
using platform::FailureKind;

namespace patcher {
namespace {

// The path forms are the folder forms relative to the current folder.
platform::Folder here() { return {AT_FDCWD, {}}; }

}  // namespace

// Only what is above the bundle is resolved, and the four last names go back as they were:
// /u/link/B.app/Contents/Resources/ja.lproj, with /u/link leading to /v/apps, gives
// /v/apps/B.app/Contents/Resources/ja.lproj.
platform::Outcome<fs::path> resolvedLanguageFolder(const fs::path& folder) {
    const fs::path resources = folder.parent_path();
    const fs::path contents = resources.parent_path();
    const fs::path bundle = contents.parent_path();
    std::error_code ec;
    const fs::path above = fs::canonical(bundle.parent_path(), ec);
    if (ec) return platform::systemFailure(FailureKind::NotFound, bundle.parent_path(), ec.value());
    return above / bundle.filename() / contents.filename() / resources.filename() / folder.filename();
}

platform::Outcome<OpenedFolder> openLanguageFolder(const fs::path& folder) {
    const fs::path absolute = fs::absolute(folder);
    if (::geteuid() == 0) {
        const platform::Outcome<fs::path> resolved = resolvedLanguageFolder(absolute);
        if (!resolved) return resolved.failure();
        platform::Outcome<platform::UniqueFd> fd = platform::openFolder(*resolved);
        if (!fd) return fd.failure();
        // The descriptor is of the resolved path, but the kept path is the unresolved absolute
        // one, so messages and item paths show the folder as the caller named it.
        return OpenedFolder{std::move(*fd), absolute};
    }
    // O_PATH: the folder need not be readable to act in it by name.
    platform::UniqueFd fd(::open(absolute.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        return platform::openingFailure(absolute, error);
    }
    return OpenedFolder{std::move(fd), absolute};
}

bool somethingAt(const platform::Folder& folder, std::string_view name) {
    struct stat st {};
    if (::fstatat(folder.fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) return true;
    // An error other than "not there" counts as something there: it must not be overwritten.
    return errno != ENOENT;
}

bool somethingAt(const fs::path& path) { return somethingAt(here(), path.native()); }

platform::Outcome<> backupOnce(const platform::Folder& folder, std::string_view backup, std::string_view original,
                               mode_t mode, platform::FileOwner owner) {
    // An existing backup of any kind is left untouched and counts as success, so a later apply
    // never overwrites the backup written by the first.
    if (somethingAt(folder, backup)) return {};
    return platform::replaceFileIn(folder, backup, original, {.mode = mode, .owner = owner});
}

platform::Outcome<> backupOnce(const fs::path& backup, std::string_view original, mode_t mode) {
    if (somethingAt(backup)) return {};
    return platform::replaceFile(backup, original, {.mode = mode});
}

platform::Outcome<PutBack> putBackupBack(const platform::Folder& folder, std::string_view backup,
                                         std::string_view file) {
    if (!somethingAt(folder, backup)) return PutBack::NoBackup;
    // The acting object stays in force until the function returns, so the rename runs as the
    // folder's owner; when it could not be taken, nothing is renamed.
    const platform::ActingAsFolderOwner acting(folder);
    if (!acting.taken()) return acting.taken().failure();
    if (::renameat(folder.fd, std::string(backup).c_str(), folder.fd, std::string(file).c_str()) != 0) {
        const int error = errno;
        return platform::systemFailure(FailureKind::WriteFailed, folder.path / file, error);
    }
    return PutBack::Done;
}

platform::Outcome<mode_t> fileMode(const platform::Folder& folder, std::string_view name) {
    const fs::path item = folder.path / name;
    struct stat st {};
    if (::fstatat(folder.fd, std::string(name).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
        const int error = errno;
        return platform::systemFailure(error == ENOENT ? FailureKind::NotFound : FailureKind::ReadFailed, item, error);
    }
    if (!S_ISREG(st.st_mode)) return platform::failure(FailureKind::NotARegularItem, item);
    // Keeps the permission, set-id and sticky bits and drops the file type: a st_mode of 0100644
    // gives 0644.
    return static_cast<mode_t>(st.st_mode & 07777);
}

platform::Outcome<mode_t> fileMode(const fs::path& file) { return fileMode(here(), file.native()); }

}  // namespace patcher
