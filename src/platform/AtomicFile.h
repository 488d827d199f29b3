// Reading and replacing whole files. Every file the program writes is replaced atomically: a
// temporary file in the same folder (created exclusively, the kernel applying the umask), flushed
// to disk, given the old file's permission bits, renamed over the old one. A crash or a full disk
// leaves the old file or the new one, never a half-written one.
#pragma once

#include "platform/Outcome.h"

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform {

// The program never reads a resource file larger than this: a larger one is TooLarge.
inline constexpr std::size_t kReadLimit = std::size_t{64} << 20;

// The whole of a regular file of at most `limit` bytes. A missing file is NotFound, a folder, a
// device or a FIFO NotARegularItem.
Outcome<std::string> readFile(const std::filesystem::path& file, std::size_t limit = kReadLimit);

// Writes all of `bytes` to `fd`, going on after interruptions. False with errno set otherwise.
bool writeAll(int fd, std::string_view bytes);

struct ReplaceOptions {
    // The new file's permission bits; by default the old file's, or for a new file what the
    // umask leaves of 0666.
    std::optional<mode_t> mode;
    // A link in place of the file is followed and its target replaced, so the link stays a
    // link. Otherwise the link itself is replaced by the new file.
    bool throughLink = false;
};

// Writes `bytes` as the new content of `file`. On failure the old file is untouched.
Outcome<> replaceFile(const std::filesystem::path& file, std::string_view bytes, const ReplaceOptions& options = {});
// The same, for content produced by a writer given the temporary file's descriptor; the writer
// returns false (errno set) to abandon the replacement.
Outcome<> replaceFile(const std::filesystem::path& file, const std::function<bool(int fd)>& writeContent,
                      const ReplaceOptions& options = {});

// A file that only lives for one step: created exclusively beside `beside`, under the name every
// temporary file of the program has (see isLeftover), and removed when this goes out of scope.
class TemporaryFile {
public:
    explicit TemporaryFile(const std::filesystem::path& beside, mode_t mode = 0600);
    ~TemporaryFile();
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;

    // Why it could not be created; success when it was.
    const Outcome<>& created() const { return created_; }
    const std::filesystem::path& path() const { return path_; }
    int fd() const { return fd_; }
    // Replaces its whole content.
    Outcome<> write(std::string_view bytes);
    // Closes the descriptor (flushing nothing): false with errno set when the close failed.
    bool close();
    // Gives up the file: it is no longer removed here (it was renamed into place).
    void keep() { path_.clear(); }

private:
    std::filesystem::path path_;
    int fd_ = -1;
    Outcome<> created_;
};

// Whether `name` is a temporary file the program made beside `of` and left behind (a crash or
// a power cut between its creation and its removal).
bool isLeftover(std::string_view name, std::string_view of);

// The former forms, for the property-list library, whose own error flag carries the failure.
bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);
bool replaceFileAtomically(const std::filesystem::path& file, const std::function<bool(int fd)>& writeContent,
                           std::string* error = nullptr);
bool readRegularFile(const std::filesystem::path& file, std::string& out);

}  // namespace platform
