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

struct ReplaceOptions {
    // The new file's permission bits; by default the old file's, or for a new file what the
    // umask leaves of 0666.
    std::optional<mode_t> mode{};
    // By path: a link in place of the file is followed and its target replaced, so the link
    // stays a link. Otherwise the link itself is replaced by the new file.
    bool throughLink = false;
    // In a folder: a new file takes the owner and group of this file beside it (a backup those
    // of its original), as a replaced one keeps its own.
    std::string_view ownerOf{};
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

// Whether replaceFile(file, ..., options) could write at all: the folder it would write in (the
// link's target's, through a link) is there and this process may create files in it. WriteFailed
// naming the file it would write otherwise.
Outcome<> canReplace(const std::filesystem::path& file, const ReplaceOptions& options = {});

Outcome<> replaceFileIn(const Folder& folder, std::string_view name, std::string_view bytes,
                        const ReplaceOptions& options = {});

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
