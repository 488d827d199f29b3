#include "platform/AtomicFile.h"

#include "platform/Allocator.h"

#include <fcntl.h>
#include <sys/fsuid.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <new>
#include <random>

namespace fs = std::filesystem;

namespace platform {

namespace {

constexpr std::string_view kTemporaryTag = ".velarion-";
// As many links in a row as the kernel follows (ELOOP past them).
constexpr int kMaxLinkHops = 40;
constexpr std::size_t kRandomLetters = 6;
constexpr std::string_view kLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";

std::string randomLetters() {
    static std::mt19937_64 generator{std::random_device{}()};
    std::uniform_int_distribution<std::size_t> pick(0, kLetters.size() - 1);
    std::string out;
    for (std::size_t i = 0; i < kRandomLetters; ++i) out += kLetters[pick(generator)];
    return out;
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

// The folder a file by path lies in, opened to act in; closed with this.
class OpenFolder {
public:
    explicit OpenFolder(const fs::path& file)
        : fd_(::open(folderOf(file).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)), path_(folderOf(file)) {}
    ~OpenFolder() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFolder(const OpenFolder&) = delete;
    OpenFolder& operator=(const OpenFolder&) = delete;
    Outcome<Folder> folder(const fs::path& file) const {
        if (fd_ < 0) return systemFailure(FailureKind::WriteFailed, file, errno);
        return Folder{fd_, path_};
    }

private:
    int fd_;
    fs::path path_;
};

Failure tooLarge(const fs::path& item, std::size_t limit) {
    Failure f = failure(FailureKind::TooLarge, item);
    f.cap = limit;
    return f;
}

// readOpen's reading, once the file is known to be a regular file within the limit.
Outcome<std::string> readOpenWhole(int fd, const fs::path& item, std::size_t limit, const struct stat& st) {
    // Straight into the string: the size stat gives and one byte more, so that the end shows
    // in the next read.
    std::string out;
    out.reserve(static_cast<std::size_t>(st.st_size) + 1);
    preferHugePages(out.data(), out.capacity());  // before the first write to it
    out.resize(static_cast<std::size_t>(st.st_size) + 1);
    std::size_t used = 0;
    for (;;) {
        if (used == out.size()) out.resize(used + std::max(used, std::size_t{1} << 16));  // it grew
        const ssize_t n = ::read(fd, out.data() + used, out.size() - used);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            const int err = errno;
            ::close(fd);
            return systemFailure(FailureKind::ReadFailed, item, err);
        }
        if (n == 0) break;
        used += static_cast<std::size_t>(n);
        // A file that grows while it is read is still held to the limit.
        if (used > limit) {
            ::close(fd);
            return tooLarge(item, limit);
        }
    }
    out.resize(used);
    ::close(fd);
    return out;
}

// The rest of an open file, at most `limit` bytes; closes it. What fstat said of it goes to
// `seen` when asked for.
Outcome<std::string> readOpen(int fd, const fs::path& item, std::size_t limit, struct stat* seen = nullptr) {
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return failure(FailureKind::NotARegularItem, item);
    }
    if (seen) *seen = st;
    if (static_cast<std::uint64_t>(st.st_size) > limit) {
        ::close(fd);
        return tooLarge(item, limit);
    }
    try {
        return readOpenWhole(fd, item, limit, st);
    } catch (const std::bad_alloc&) {
        // More than the memory holds: refused like a file past its cap.
        ::close(fd);
        return tooLarge(item, limit);
    }
}

Failure openFailure(const fs::path& item, int err) {
    if (err == ENOENT) return systemFailure(FailureKind::NotFound, item, err);
    if (err == ELOOP) return systemFailure(FailureKind::NotARegularItem, item, err);
    return systemFailure(FailureKind::ReadFailed, item, err);
}

// Non-blocking, so a FIFO put where a file belongs cannot hang the program.
constexpr int kReadFlags = O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK;

// "." + what it is made beside + the tag; the random letters follow.
std::string temporaryStem(std::string_view beside) { return "." + std::string(beside) + std::string(kTemporaryTag); }

// The folder opened again, for reading, through its descriptor (which may be O_PATH, which
// fsync does not take).
UniqueFd reopenForSync(const Folder& folder) {
    return UniqueFd(::openat(folder.fd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
}

// Makes a rename in `folder` durable. A folder that cannot be opened for reading (searchable
// only) cannot be synced at all: the rename is done, and whoever wrote it says so. A file system
// that cannot sync folders says EINVAL, and that is all it can do; any other failure of the sync
// leaves `item` in place but perhaps not after a crash, which the user is told.
Outcome<> syncFolder(const Folder& folder, const fs::path& item) {
    const UniqueFd syncable = reopenForSync(folder);
    if (!syncable) return {};
    if (::fsync(syncable.get()) != 0 && errno != EINVAL) return systemFailure(FailureKind::WriteFailed, item, errno);
    return {};
}

// Only the permission bits: set-user-id, set-group-id and sticky bits root never writes.
mode_t writableMode(mode_t mode) { return ::geteuid() == 0 ? mode & 0777 : mode & 07777; }

Outcome<> replaceIn(const Folder& folder, std::string_view name, const ContentWriter& writeContent,
                    const ReplaceOptions& options) {
    const fs::path item = folder.path / name;
    if (name.empty() || name.find('/') != std::string_view::npos) return failure(FailureKind::NotARegularItem, item);
    // Before anything is created: the temporary file, the rename and its removal on failure are
    // all the folder owner's when root writes in another user's folder.
    const ActingAsFolderOwner acting(folder);
    if (!acting.taken()) return acting.taken();
    const std::string target(name);
    struct stat old {};
    const bool hasOld = ::fstatat(folder.fd, target.c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(old.st_mode);
    std::optional<mode_t> mode = options.mode;
    if (!mode && hasOld) mode = old.st_mode & 07777;
    if (mode) mode = writableMode(*mode);
    std::optional<FileOwner> owner = options.owner;
    if (!owner && hasOld) owner = FileOwner{old.st_uid, old.st_gid};
    // As the folder's owner root can give no file away: the new file is the owner's.
    if (acting.asUser()) owner.reset();

    // Without a mode to keep, the kernel gives a new file what the umask leaves of 0666.
    TemporaryFile temp(folder, name, mode ? 0600 : 0666);
    if (!temp.created()) return temp.created();
    const int fd = temp.fd();
    auto failed = [&] { return systemFailure(FailureKind::WriteFailed, item, errno); };
    errno = 0;
    if (!writeContent(fd)) {
        if (errno == 0) errno = EIO;
        return failed();
    }
    if (::fsync(fd) != 0) return failed();
    // Before the mode, which a change of owner may clear bits of. Root keeps every owner; a user
    // can keep only a group of theirs, and the content matters more.
    if (owner && (owner->uid != ::geteuid() || owner->gid != ::getegid()) &&
        ::fchown(fd, owner->uid, owner->gid) != 0 && ::geteuid() == 0)
        return failed();
    if (mode && ::fchmod(fd, *mode) != 0) return failed();
    if (!temp.close()) return failed();
    if (::renameat(folder.fd, temp.name().c_str(), folder.fd, target.c_str()) != 0) return failed();
    temp.keep();
    return syncFolder(folder, item);
}

}  // namespace

bool mayFollow(const fs::path& file) {
    struct stat st {};
    // Root follows only a link of its own making: one of another account's could name any file.
    return ::geteuid() != 0 || ::lstat(file.c_str(), &st) != 0 || !S_ISLNK(st.st_mode) || st.st_uid == 0;
}

fs::path replacementTarget(const fs::path& file, bool throughLink) {
    if (!throughLink) return file;
    // Link by link, so that a link whose file is not there yet names where it will be.
    fs::path at = file;
    for (int hops = 0; hops < kMaxLinkHops && mayFollow(at); ++hops) {
        std::error_code ec;
        if (!fs::is_symlink(fs::symlink_status(at, ec))) return at;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec) return at;
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
    return at;
}

Outcome<std::string> readFile(const fs::path& file, std::size_t limit) {
    if (!mayFollow(file)) return openFailure(file, ELOOP);
    const int fd = ::open(file.c_str(), kReadFlags);
    if (fd < 0) return openFailure(file, errno);
    return readOpen(fd, file, limit);
}

Outcome<std::string> readFileIn(const Folder& folder, std::string_view name, std::size_t limit) {
    const fs::path item = folder.path / name;
    const int fd = ::openat(folder.fd, std::string(name).c_str(), kReadFlags | O_NOFOLLOW);
    if (fd < 0) return openFailure(item, errno);
    return readOpen(fd, item, limit);
}

Outcome<ReadFile> readOwnedFileIn(const Folder& folder, std::string_view name, std::size_t limit) {
    const fs::path item = folder.path / name;
    const int fd = ::openat(folder.fd, std::string(name).c_str(), kReadFlags | O_NOFOLLOW);
    if (fd < 0) return openFailure(item, errno);
    struct stat st {};
    Outcome<std::string> bytes = readOpen(fd, item, limit, &st);
    if (!bytes) return bytes.failure();
    if (::geteuid() == 0 && st.st_nlink != 1) return systemFailure(FailureKind::NotARegularItem, item, EMLINK);
    return ReadFile{std::move(*bytes), FileOwner{st.st_uid, st.st_gid}, static_cast<mode_t>(st.st_mode & 07777)};
}

ActingAsFolderOwner::ActingAsFolderOwner(const Folder& folder) {
    if (::geteuid() != 0) return;
    struct stat st {};
    if (::fstat(folder.fd, &st) != 0) {
        taken_ = systemFailure(FailureKind::WriteFailed, folder.path, errno);
        return;
    }
    if (st.st_uid == 0) return;
    // setfsuid reports no failure; asking again (with an id it refuses) says which one holds.
    ::setfsgid(st.st_gid);
    ::setfsuid(st.st_uid);
    switched_ = true;
    if (::setfsuid(static_cast<uid_t>(-1)) != static_cast<int>(st.st_uid) ||
        ::setfsgid(static_cast<gid_t>(-1)) != static_cast<int>(st.st_gid))
        taken_ = failure(FailureKind::WriteFailed, folder.path, "could not act as the folder's owner");
}

ActingAsFolderOwner::~ActingAsFolderOwner() {
    if (!switched_) return;
    ::setfsuid(0);
    ::setfsgid(::getegid());
}

bool canSyncFolder(const Folder& folder) {
    if (::geteuid() != 0) return static_cast<bool>(reopenForSync(folder));
    const ActingAsFolderOwner acting(folder);
    return acting.taken() && static_cast<bool>(reopenForSync(folder));
}

TemporaryFile::TemporaryFile(const fs::path& beside, mode_t mode) {
    folder_ = ::open(folderOf(beside).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    path_ = folderOf(beside);
    name_ = temporaryStem(beside.filename().native());
    create(mode);
}

TemporaryFile::TemporaryFile(const Folder& folder, std::string_view beside, mode_t mode) {
    folder_ = ::fcntl(folder.fd, F_DUPFD_CLOEXEC, 0);
    path_ = folder.path;
    name_ = temporaryStem(beside);
    create(mode);
}

void TemporaryFile::create(mode_t mode) {
    const std::string stem = std::move(name_);
    name_.clear();
    if (folder_ < 0) {
        created_ = systemFailure(FailureKind::WriteFailed, path_, errno);
        return;
    }
    int err = EEXIST;
    for (int attempt = 0; attempt < 100 && err == EEXIST; ++attempt) {
        const std::string candidate = stem + randomLetters();
        // O_EXCL and O_NOFOLLOW: nothing that appears under the name meanwhile is ever used.
        fd_ = ::openat(folder_, candidate.c_str(), O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (fd_ >= 0) {
            name_ = candidate;
            path_ /= candidate;
            return;
        }
        err = errno;
    }
    created_ = systemFailure(FailureKind::WriteFailed, path_ / stem, err);
}

TemporaryFile::~TemporaryFile() {
    close();
    if (!name_.empty()) ::unlinkat(folder_, name_.c_str(), 0);
    if (folder_ >= 0) ::close(folder_);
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

Outcome<> replaceFile(const fs::path& file, const ContentWriter& writeContent, const ReplaceOptions& options) {
    if (file.filename().empty()) return failure(FailureKind::NotARegularItem, file);
    const fs::path target = replacementTarget(file, options.throughLink);
    const OpenFolder open(target);
    const Outcome<Folder> folder = open.folder(target);
    if (!folder) return folder.failure();
    return replaceIn(*folder, target.filename().string(), writeContent, options);
}

Outcome<> canReplace(const fs::path& file, const ReplaceOptions& options) {
    const fs::path target = replacementTarget(file, options.throughLink);
    const OpenFolder open(target);
    const Outcome<Folder> folder = open.folder(target);
    if (!folder) return folder.failure();
    {
        const TemporaryFile trial(*folder, target.filename().native());
        if (!trial.created()) return systemFailure(FailureKind::WriteFailed, target, trial.created().failure().error);
    }
    // Replaced, another user's file would be taken from them (and in a sticky folder the rename
    // over it is refused): a user replaces only files of their own. Root keeps any owner.
    struct stat old {};
    if (::geteuid() != 0 && ::fstatat(folder->fd, target.filename().c_str(), &old, AT_SYMLINK_NOFOLLOW) == 0 &&
        old.st_uid != ::geteuid())
        return systemFailure(FailureKind::WriteFailed, target, EPERM);
    return {};
}

Outcome<> replaceFileIn(const Folder& folder, std::string_view name, std::string_view bytes,
                        const ReplaceOptions& options) {
    return replaceIn(
        folder, name, [bytes](int fd) { return writeAll(fd, bytes); }, options);
}

bool isLeftover(std::string_view name, std::string_view of) {
    // "." + what it was made beside + the tag and six letters; what it was made beside may be a
    // temporary file itself (earlier versions left those when a conversion was cut short).
    const std::size_t suffix = kTemporaryTag.size() + kRandomLetters;
    if (name.size() < 1 + suffix || name.front() != '.') return false;
    const std::string_view tail = name.substr(name.size() - suffix);
    if (tail.substr(0, kTemporaryTag.size()) != kTemporaryTag) return false;
    for (const char c : tail.substr(kTemporaryTag.size()))
        if (kLetters.find(c) == std::string_view::npos) return false;
    const std::string_view beside = name.substr(1, name.size() - 1 - suffix);
    return beside == of || isLeftover(beside, of);
}

}  // namespace platform
