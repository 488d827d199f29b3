#include "platform/AtomicFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <random>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::string_view kTemporaryTag = ".velarion-";
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string randomLetters() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string out;
    for (std::size_t i = 0; i < kRandomLetters; ++i) out += kLetters[pick(generator)];
    return out;
}

// The file a replacement writes: `file` itself, or with throughLink what a link there names.
fs::path replacementTarget(const fs::path& file, bool throughLink) {
    if (!throughLink) return file;
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(file, ec))) return file;
    const fs::path target = fs::weakly_canonical(file, ec);
    return ec ? file : target;
}

void syncFolder(const fs::path& folder) {
    const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return;
    ::fsync(fd);
    ::close(fd);
}

}  // namespace

Outcome<std::string> readFile(const fs::path& file, std::size_t limit) {
    // Non-blocking, so a FIFO put where a file belongs cannot hang the program.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) return systemFailure(errno == ENOENT ? FailureKind::NotFound : FailureKind::ReadFailed, file, errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failure(FailureKind::NotARegularItem, file);
    }
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return failure(FailureKind::TooLarge, file);
    }
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size));
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return systemFailure(FailureKind::ReadFailed, file, err);
        }
        if (n == 0) break;
        // A file that grows while it is read is still held to the limit.
        if (out.size() + static_cast<std::size_t>(n) > limit) {
            ::close(fd);
            return failure(FailureKind::TooLarge, file);
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return out;
}

bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            if (n == 0) errno = EIO;
            return false;
        }
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

TemporaryFile::TemporaryFile(const fs::path& beside, mode_t mode) {
    const fs::path folder = beside.has_parent_path() ? beside.parent_path() : fs::path(".");
    std::string hidden(".");
    hidden.append(beside.filename().string()).append(kTemporaryTag);
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        const fs::path candidate = folder / (hidden + randomLetters());
        // O_EXCL and O_NOFOLLOW: nothing that appears under the name meanwhile is ever used.
        fd_ = ::open(candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            path_ = candidate;
            return;
        }
        err = errno;
    }
    created_ = systemFailure(FailureKind::WriteFailed, beside, err);
}

TemporaryFile::~TemporaryFile() {
    close();
    if (!path_.empty()) ::unlink(path_.c_str());
}

Outcome<> TemporaryFile::write(std::string_view bytes) {
    if (!created_) return created_;
    if (::ftruncate(fd_, 0) != 0 || ::lseek(fd_, 0, SEEK_SET) != 0 || !writeAll(fd_, bytes))
        return systemFailure(FailureKind::WriteFailed, path_, errno);
    return {};
}

bool TemporaryFile::close() {
    if (fd_ < 0) return true;
    const int fd = fd_;
    fd_ = -1;
    return ::close(fd) == 0;
}

Outcome<> replaceFile(const fs::path& file, std::string_view bytes, const ReplaceOptions& options) {
    return replaceFile(
        file, [bytes](int fd) { return writeAll(fd, bytes); }, options);
}

Outcome<> replaceFile(const fs::path& file, const std::function<bool(int fd)>& writeContent,
                      const ReplaceOptions& options) {
    if (file.filename().empty()) return failure(FailureKind::NotARegularItem, file);
    const fs::path target = replacementTarget(file, options.throughLink);
    struct stat old {};
    const bool hasOld = ::lstat(target.c_str(), &old) == 0 && S_ISREG(old.st_mode);
    std::optional<mode_t> mode = options.mode;
    if (!mode && hasOld) mode = old.st_mode & 07777;

    // Without a mode to keep, the kernel gives a new file what the umask leaves of 0666.
    TemporaryFile temp(target, mode ? 0600 : 0666);
    if (!temp.created()) return temp.created();
    const int fd = temp.fd();
    auto failed = [&](const fs::path& item) { return systemFailure(FailureKind::WriteFailed, item, errno); };
    errno = 0;
    if (!writeContent(fd)) {
        if (errno == 0) errno = EIO;
        return failed(target);
    }
    if (::fsync(fd) != 0) return failed(target);
    if (mode && ::fchmod(fd, *mode) != 0) return failed(target);
    if (hasOld && (old.st_uid != ::geteuid() || old.st_gid != ::getegid())) {
        // Only root (or a member of the group) can keep the owner; the content matters more.
        [[maybe_unused]] const int ignored = ::fchown(fd, old.st_uid, old.st_gid);
    }
    if (!temp.close()) return failed(target);
    if (::rename(temp.path().c_str(), target.c_str()) != 0) return failed(target);
    temp.keep();
    syncFolder(target.has_parent_path() ? target.parent_path() : fs::path("."));
    return {};
}

bool isLeftover(std::string_view name, std::string_view of) {
    if (name.size() != 1 + of.size() + kTemporaryTag.size() + kRandomLetters) return false;
    if (name.front() != '.' || name.substr(1, of.size()) != of) return false;
    if (name.substr(1 + of.size(), kTemporaryTag.size()) != kTemporaryTag) return false;
    for (const char c : name.substr(name.size() - kRandomLetters))
        if (kLetters.find(c) == std::string_view::npos) return false;
    return true;
}

bool replaceFileAtomically(const fs::path& file, std::string_view bytes, std::string* error) {
    return replaceFileAtomically(
        file, [bytes](int fd) { return writeAll(fd, bytes); }, error);
}

bool replaceFileAtomically(const fs::path& file, const std::function<bool(int fd)>& writeContent, std::string* error) {
    const Outcome<> done = replaceFile(file, writeContent);
    if (!done && error) *error = done.failure().item.string() + ": " + done.failure().reason;
    return done.ok();
}

bool readRegularFile(const fs::path& file, std::string& out) {
    Outcome<std::string> read = readFile(file, std::string::npos);
    if (!read) return false;
    out = std::move(*read);
    return true;
}

}  // namespace platform
