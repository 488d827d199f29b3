// Every file the program writes is replaced atomically: a temporary file in the same folder,
// flushed to disk, given the old file's permission bits, renamed over the old one. A crash or a
// full disk leaves the old file or the new one, never a half-written one.
#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

// Writes `bytes` as the new content of `file`. False (and the old file untouched) on failure;
// `error` then says why.
bool replaceFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::string* error = nullptr);

// The same, for content produced by a writer given an open file descriptor of the temporary
// file; the writer returns false to abandon the replacement.
bool replaceFileAtomically(const std::filesystem::path& file, const std::function<bool(int fd)>& writeContent,
                           std::string* error = nullptr);

// Reads the whole of a regular file (a folder, a device or a missing file gives false).
bool readRegularFile(const std::filesystem::path& file, std::string& out);

}  // namespace platform
