#include "patcher/PatchFiles.h"

#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <unistd.h>
#include <cerrno>
#include <vector>

namespace patcher {

bool somethingAt(const std::filesystem::path& path) {
    std::error_code ec;
    const auto status = std::filesystem::symlink_status(path, ec);
    // An error other than "not there" counts as something there: it must not be overwritten.
    if (ec) return ec != std::errc::no_such_file_or_directory;
    return status.type() != std::filesystem::file_type::not_found;
}

bool backupOnce(const std::filesystem::path& backup, std::string_view original) {
    if (somethingAt(backup)) return true;
    return platform::replaceFileAtomically(backup, original);
}

PutBack putBackupBack(const std::filesystem::path& backup, const std::filesystem::path& file) {
    if (!somethingAt(backup)) return PutBack::NoBackup;
    std::error_code ec;
    std::filesystem::rename(backup, file, ec);
    return ec ? PutBack::Failed : PutBack::Done;
}

ScratchFile::ScratchFile(const std::filesystem::path& beside) {
    // Built by appending: GCC 12 warns falsely (-Wrestrict) on "." + std::string.
    std::string hidden(".");
    hidden.append(beside.filename().string()).append(".edit-XXXXXX");
    const std::string pattern = (beside.parent_path() / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return;
    ::close(fd);
    path_ = name.data();
}

ScratchFile::~ScratchFile() {
    if (!path_.empty()) ::unlink(path_.c_str());
}

bool ScratchFile::write(std::string_view bytes) const {
    if (path_.empty()) return false;
    const int fd = ::open(path_.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += static_cast<std::size_t>(n);
    }
    return ::close(fd) == 0 && done == bytes.size();
}

}  // namespace patcher
