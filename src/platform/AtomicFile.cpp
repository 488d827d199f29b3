#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

void setError(std::string* error, const std::string& what, int err) {
    if (error) *error = what + ": " + std::strerror(err);
}

bool writeAll(int fd, std::string_view bytes) {
    std::size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        done += static_cast<std::size_t>(n);
    }
    return true;
}

mode_t currentUmask() {
    const mode_t m = ::umask(0);
    ::umask(m);
    return m;
}

}  // namespace

bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error) {
    return replaceFileAtomically(
        file, [bytes](int fd) { return writeAll(fd, bytes); }, error);
}

bool replaceFileAtomically(const std::filesystem::path& file, const std::function<bool(int fd)>& writeContent,
                           std::string* error) {
    if (file.filename().empty()) {
        if (error) *error = "not a file name: " + file.string();
        return false;
    }
    const std::filesystem::path dir = file.has_parent_path() ? file.parent_path() : ".";
    // Hidden and unique, in the target's folder so that the rename stays on one file system.
    std::string hidden(".");
    hidden.append(file.filename().string()).append(".XXXXXX");
    const std::string pattern = (dir / hidden).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        setError(error, "cannot create a temporary file beside " + file.string(), errno);
        return false;
    }
    const std::string tempName(name.data());
    auto abandon = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(tempName.c_str());
        setError(error, what, err);
        return false;
    };

    errno = 0;
    if (!writeContent(fd)) return abandon("cannot write " + tempName, errno ? errno : EIO);
    if (::fsync(fd) != 0) return abandon("cannot flush " + tempName, errno);

    // A temporary file starts as 0600; the new file keeps what the old one had, or what a
    // freshly created file would get.
    struct stat old {};
    if (::stat(file.c_str(), &old) == 0) {
        if (::fchmod(fd, old.st_mode & 07777) != 0) return abandon("cannot set permissions", errno);
        if (old.st_uid != ::geteuid() || old.st_gid != ::getegid()) {
            // Only works for root or within one's groups; the content matters more than owner.
            [[maybe_unused]] int ignored = ::fchown(fd, old.st_uid, old.st_gid);
        }
    } else if (::fchmod(fd, 0666 & ~currentUmask()) != 0) {
        return abandon("cannot set permissions", errno);
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tempName.c_str());
        setError(error, "cannot close " + tempName, err);
        return false;
    }
    if (::rename(tempName.c_str(), file.c_str()) != 0) {
        const int err = errno;
        ::unlink(tempName.c_str());
        setError(error, "cannot rename over " + file.string(), err);
        return false;
    }
    // Makes the rename itself durable.
    const int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
    return true;
}

bool readRegularFile(const std::filesystem::path& file, std::string& out) {
    // Non-blocking, so a FIFO put where a file belongs cannot hang the program.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    out.clear();
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace platform
