// Opening what lies in folders other accounts may control without ever going through a link: a
// folder walked from "/" one component at a time, a file opened in it, and the checks on what
// was opened. Whoever acts as root on such a path acts on these descriptors, never on the path
// again, so nothing planted or swapped in on the way can redirect it. Beside them the descriptors'
// one write loop, which the root helper needs as much as the program's file writes.
#pragma once

#include "platform/Outcome.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <filesystem>
#include <string_view>
#include <utility>

namespace platform {

// An open descriptor, closed when dropped. Move-only.
class UniqueFd {
public:
    UniqueFd() = default;
    explicit UniqueFd(int fd) : fd_(fd) {}
    UniqueFd(UniqueFd&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    UniqueFd& operator=(UniqueFd&& other) noexcept;
    UniqueFd(const UniqueFd&) = delete;
    UniqueFd& operator=(const UniqueFd&) = delete;
    ~UniqueFd() { reset(); }

    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void reset();

private:
    int fd_ = -1;
};

// Writes all of `bytes` to `fd`, going on after interruptions. False with errno set otherwise.
bool writeAll(int fd, std::string_view bytes);

// The folder at `path`: absolute, without "." or ".." or empty components. Walked from "/" with
// openat(O_NOFOLLOW | O_DIRECTORY), so a link at any component is refused (ELOOP), and so is
// anything that is not a folder (ENOTDIR). The folders on the way need only be searchable; the
// last one is opened for reading. A failure names the path up to the component that failed.
Outcome<UniqueFd> openFolder(const std::filesystem::path& path);

// The folder `name` (one component) in the open `folder`, opened for reading without following a
// link (ELOOP) and refusing anything but a folder (ENOTDIR). `item` is the path the failure names.
Outcome<UniqueFd> openFolderIn(int folder, std::string_view name, const std::filesystem::path& item);

// The failure of opening `item` with errno `error`: NotFound, NotARegularItem for a link or an
// item of another kind than the one asked for, ReadFailed for anything else.
Failure openingFailure(const std::filesystem::path& item, int error);

// `name` (one component) in the open `folder`, with the access mode `flags`: never through a
// link (ELOOP), never created, and without blocking on a FIFO planted there. `item` is the path
// the failure names.
Outcome<UniqueFd> openFileIn(int folder, std::string_view name, const std::filesystem::path& item,
                             int flags = O_RDONLY);

// fstat on what was opened: a folder (ENOTDIR otherwise); a regular file (EISDIR for a folder,
// EINVAL for anything else) with one name only (EMLINK: through a second name the file may belong
// to a folder nobody meant to touch).
Outcome<struct stat> checkFolder(int fd, const std::filesystem::path& item);
Outcome<struct stat> checkSingleFile(int fd, const std::filesystem::path& item);

}  // namespace platform
