// Reading and replacing whole files. Every file the program writes is replaced atomically: a
// temporary file in the same folder (created exclusively, the kernel applying the umask), flushed
// to disk, given the old file's permission bits, renamed over the old one. A crash or a full disk
// leaves the old file or the new one, never a half-written one.
//
// Each operation comes in two forms: by path, and by name in a folder the caller opened (a
// descriptor): the second never follows a link and never goes through the folder's path again, so
// a folder opened safely cannot be swapped under it.
#pragma once

#include "platform/Outcome.h"
#include "platform/SafeFolder.h"  // writeAll

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// What a caller reads without a cap of its own: the property-list library, whose read budget
// bounds what a read holds. The program's own callers each name their cap (model/ReadCaps.h).
inline constexpr std::size_t kNoReadCap = SIZE_MAX;

// An open folder to act in, with its path for what failures name. Not owning.
struct Folder {
    int fd = -1;
    std::filesystem::path path;
};

// The whole of a regular file of at most `limit` bytes. A missing file is NotFound, a folder, a
// device or a FIFO NotARegularItem; a larger file, or one the memory cannot hold, TooLarge with
// `limit` as the failure's cap. By path a link is followed (see mayFollow); in a folder it is
// refused.
Outcome<std::string> readFile(const std::filesystem::path& file, std::size_t limit);
Outcome<std::string> readFileIn(const Folder& folder, std::string_view name, std::size_t limit);

// Who a file belongs to, as fstat gave it on the descriptor it was read from.
struct FileOwner {
    uid_t uid = 0;
    gid_t gid = 0;
};

// A file read whole, with the owner and the permission bits of what was read: what its backup
// and its replacement take, so that no name looked up again later decides them.
struct ReadFile {
    std::string bytes;
    FileOwner owner;
    mode_t mode = 0;
};

// readFileIn with the owner and mode of what was read. As root a file with a second name is
// refused (NotARegularItem, EMLINK), as the helper refuses it: through it root would read, and
// copy, a file of some other folder.
Outcome<ReadFile> readOwnedFileIn(const Folder& folder, std::string_view name, std::size_t limit);

struct ReplaceOptions {
    // The new file's permission bits; by default the old file's, or for a new file what the
    // umask leaves of 0666. Root never writes a set-user-id, set-group-id or sticky bit.
    std::optional<mode_t> mode{};
    // By path: a link in place of the file is followed and its target replaced, so the link
    // stays a link. Otherwise the link itself is replaced by the new file.
    bool throughLink = false;
    // The new file's owner and group (those of the file it was read from); by default a
    // replaced file keeps its own. Root keeps any; a user only a group of theirs. In a folder
    // another user owns, root writes as that user and the new file is theirs (see
    // ActingAsFolderOwner).
    std::optional<FileOwner> owner{};
};

using ContentWriter = std::function<bool(int fd)>;

// Writes `bytes` (or what `writeContent` writes to the temporary file's descriptor; it returns
// false, errno set, to abandon) as the new content of the file. On failure the old file is
// untouched.
Outcome<> replaceFile(const std::filesystem::path& file, std::string_view bytes, const ReplaceOptions& options = {});
Outcome<> replaceFile(const std::filesystem::path& file, const ContentWriter& writeContent,
                      const ReplaceOptions& options = {});
// Whether this process may go through `file` when it is a link: a user follows their links, root
// only a link of root's own. A link root may not follow is refused by readFile (NotARegularItem)
// and replaced itself by replaceFile, never written through.
bool mayFollow(const std::filesystem::path& file);

// The file replaceFile(file, ..., {.throughLink = throughLink}) writes: through a link, the file
// it names (for root, only a link of root's own), otherwise `file` itself.
std::filesystem::path replacementTarget(const std::filesystem::path& file, bool throughLink);

// Whether replaceFile(file, ..., options) could write, proved by a trial: in the folder it would
// write in (the link's target's, through a link) a temporary file is made and removed again.
// A file there that is another user's is not ours to replace, nor is, in a sticky folder, one
// whose rename the folder would refuse. WriteFailed naming the file it would write otherwise.
Outcome<> canReplace(const std::filesystem::path& file, const ReplaceOptions& options = {});

Outcome<> replaceFileIn(const Folder& folder, std::string_view name, std::string_view bytes,
                        const ReplaceOptions& options = {});

// Root, in a folder another user owns, acts there as that user: while this lives, the thread's
// file-system user and group are the folder's owner and group, so whatever that user swaps or
// links in meanwhile, root's creations, renames and backups there can do no more than the user
// could. For anyone else, and in root's own folders, it changes nothing. Not for another thread.
class ActingAsFolderOwner {
public:
    explicit ActingAsFolderOwner(const Folder& folder);
    ~ActingAsFolderOwner();
    ActingAsFolderOwner(const ActingAsFolderOwner&) = delete;
    ActingAsFolderOwner& operator=(const ActingAsFolderOwner&) = delete;

    // Why root could not take the user's part (nothing may be written then); success otherwise.
    const Outcome<>& taken() const { return taken_; }
    // Root writes as another user now.
    bool asUser() const { return switched_; }

private:
    bool switched_ = false;
    Outcome<> taken_;
};

// Whether `folder` can be opened for the sync that makes a rename in it durable: a folder its
// writer may search but not read (mode 0311) cannot, and its renames are done without one.
bool canSyncFolder(const Folder& folder);

// A file that only lives for one step: created exclusively beside `beside`, under the name every
// temporary file of the program has (see isLeftover), and removed when this goes out of scope.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside, mode_t mode = 0600);
    TemporaryFile(const Folder& folder, std::string_view beside, mode_t mode = 0600);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Why it could not be created; success when it was.
    const Outcome<>& created() const { return created_; }
    const std::filesystem::path& path() const { return path_; }
    const std::string& name() const { return name_; }
    int fd() const { return fd_; }
    // Replaces its whole content.
    Outcome<> write(std::string_view bytes);
    // Closes the descriptor (flushing nothing): false with errno set when the close failed.
    bool close();
    // Gives up the file: it is no longer removed here (it was renamed into place).
    void keep() { name_.clear(); }

private:
    void create(mode_t mode);

    int folder_ = -1;  // a descriptor of its own for the folder
    std::filesystem::path path_;
    std::string name_;
    int fd_ = -1;
    Outcome<> created_;
};

// Whether `name` is a temporary file the program made beside `of` and left behind (a crash or
// a power cut between its creation and its removal).
bool isLeftover(std::string_view name, std::string_view of);

}  // namespace platform
