#include "patcher/PatchFiles.h"

#include "platform/AtomicFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>

namespace patcher {

bool somethingAt(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    // An error other than "not there" counts as something there: it must not be overwritten.
    if (ec) return ec != std::errc::no_such_file_or_directory;
    return status.type() != std::filesystem::file_type::not_found;
}

platform::Outcome<> backupOnce(const std::filesystem::path& backup, std::string_view original, mode_t mode) {
    if (somethingAt(backup)) return {};
    return platform::replaceFile(backup, original, {.mode = mode});
}

platform::Outcome<PutBack> putBackupBack(const std::filesystem::path& backup, const std::filesystem::path& file) {
    if (!somethingAt(backup)) return PutBack::NoBackup;
    if (std::rename(backup.c_str(), file.c_str()) != 0)
        return platform::systemFailure(platform::FailureKind::WriteFailed, file, errno);
    return PutBack::Done;
}

platform::Outcome<mode_t> fileMode(const std::filesystem::path& file) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0)
        return platform::systemFailure(
            errno == ENOENT ? platform::FailureKind::NotFound : platform::FailureKind::ReadFailed, file, errno);
    if (!S_ISREG(st.st_mode)) return platform::failure(platform::FailureKind::NotARegularItem, file);
    return static_cast<mode_t>(st.st_mode & 07777);
}

}  // namespace patcher
