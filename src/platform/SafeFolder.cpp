/*
 * Opens folders and files one plain name at a time from a folder already open, with O_NOFOLLOW at
 * each step, so no symbolic link along the path is followed. A failed call becomes a Failure whose
 * kind kindOf derives from errno. UniqueFd owns one descriptor and closes it on reset or
 * reassignment. The check functions fstat the open descriptor itself, so they judge what was
 * opened rather than what the path names later.
 */
#include "platform/SafeFolder.h"

#include <unistd.h>

#include <cerrno>
#include <string>

namespace fs = std::filesystem;

namespace platform {

namespace {

// ELOOP, ENOTDIR, EISDIR, EINVAL and EMLINK all mean the item is not the plain folder or file
// wanted; any other error is ReadFailed.
FailureKind kindOf(int error) {
    switch (error) {
    case ENOENT: return FailureKind::NotFound;
    case ELOOP:
    case ENOTDIR:
    case EISDIR:
    case EINVAL:
    case EMLINK: return FailureKind::NotARegularItem;
    default: return FailureKind::ReadFailed;
    }
}

// The failure of the call just made; errno is taken before anything else can change it.
Failure lastError(const fs::path& item) {
    const int error = errno;
    return openingFailure(item, error);
}

// With O_DIRECTORY, a link fails as ENOTDIR like a file does; which one it was is looked up
// afterwards, only to tell the user the right story.
int whyNotAFolder(int at, const std::string& name, int error) {
    if (error != ENOTDIR && error != ELOOP) return error;
    struct stat st {};
    // AT_SYMLINK_NOFOLLOW stats the link itself; when that stat fails, ENOTDIR is kept.
    if (::fstatat(at, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISLNK(st.st_mode)) return ELOOP;
    return ENOTDIR;
}

// Empty, ".", ".." or a name with a slash could reach beyond the folder given, so only one plain
// name passes.
bool isPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos;
}

}  // namespace

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            // A write of zero bytes would never advance; EIO gives the caller an errno to report.
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

Failure openingFailure(const fs::path& item, int error) { return systemFailure(kindOf(error), item, error); }

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    if (this != &other) {
        // The self check keeps a self-move from closing the descriptor it would then take.
        reset();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

void UniqueFd::reset() {
    if (fd_ >= 0) ::close(fd_);  // never retried on EINTR: Linux has closed it already
    fd_ = -1;
}

Outcome<UniqueFd> openFolder(const fs::path& path) {
    const std::string& text = path.native();
    // The walk starts at the root folder, so only absolute paths are accepted.
    if (text.empty() || text.front() != '/') return openingFailure(path, EINVAL);
    UniqueFd at(::open("/", O_PATH | O_DIRECTORY | O_CLOEXEC));
    if (!at) return lastError("/");
    fs::path reached = "/";
    // "/home/u" opens "home" path-only, then "u", the last name, for reading, and returns that
    // one.
    for (std::size_t start = 1;;) {
        const std::size_t slash = text.find('/', start);
        const bool last = slash == std::string::npos;
        const std::string name = text.substr(start, last ? std::string::npos : slash - start);
        reached /= name;
        // "a//b", "a/" and "a/./b" name the same folder to the kernel, but never to us.
        if (!isPlainName(name)) return openingFailure(reached, EINVAL);
        // Folders passed through need only O_PATH; the last one is opened for reading.
        const int flags = (last ? O_RDONLY : O_PATH) | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC;
        UniqueFd next(::openat(at.get(), name.c_str(), flags));
        if (!next) {
            const int error = errno;
            return openingFailure(reached, whyNotAFolder(at.get(), name, error));
        }
        // The move assignment closes the previous step's descriptor.
        at = std::move(next);
        if (last) return at;
        start = slash + 1;
    }
}

Outcome<UniqueFd> openFolderIn(int folder, std::string_view name, const fs::path& item) {
    if (!isPlainName(name)) return openingFailure(item, EINVAL);
    const std::string text(name);
    UniqueFd fd(::openat(folder, text.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!fd) {
        const int error = errno;
        return openingFailure(item, whyNotAFolder(folder, text, error));
    }
    return fd;
}

Outcome<UniqueFd> openFileIn(int folder, std::string_view name, const fs::path& item, int flags) {
    if (!isPlainName(name)) return openingFailure(item, EINVAL);
    // The caller's flags cannot create, truncate, or ask for a folder or a path-only handle.
    flags &= ~(O_CREAT | O_EXCL | O_TRUNC | O_DIRECTORY | O_PATH);
    // O_NONBLOCK keeps a FIFO from blocking the open; O_NOCTTY keeps a terminal from becoming the
    // controlling one.
    UniqueFd fd(::openat(folder, std::string(name).c_str(), flags | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (!fd) return lastError(item);
    return fd;
}

Outcome<struct stat> checkFolder(int fd, const fs::path& item) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return lastError(item);
    if (!S_ISDIR(st.st_mode)) return openingFailure(item, ENOTDIR);
    return st;
}

Outcome<struct stat> checkSingleFile(int fd, const fs::path& item) {
    struct stat st {};
    if (::fstat(fd, &st) != 0) return lastError(item);
    if (S_ISDIR(st.st_mode)) return openingFailure(item, EISDIR);
    if (!S_ISREG(st.st_mode)) return openingFailure(item, EINVAL);
    // A file with more than one link has another name elsewhere, so it is refused as EMLINK.
    if (st.st_nlink != 1) return openingFailure(item, EMLINK);
    return st;
}

}  // namespace platform
