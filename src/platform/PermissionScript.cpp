/*
 * Writes the permission script's text and handles its file. permissionScriptText builds chown
 * lines from paths quoted by shellQuote. create writes that text to a new 0600 file through
 * writeAll, makeExecutable then sets 0755, and remove deletes it. No step follows a link at the
 * path.
 */
#include "platform/PermissionScript.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>

namespace platform {

namespace {

// A write may take only part of the bytes, so the loop writes the rest. EINTR retries, and a
// zero-byte write fails rather than spinning.
bool writeAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(n));
    }
    return true;
}

}  // namespace

std::string shellQuote(std::string_view text) {
    std::string quoted = "'";
    for (const char c : text) {
        // For it's the result is 'it'\''s': close the quote, add an escaped quote, then reopen.
        if (c == '\'') {
            quoted += "'\\''";
        } else {
            quoted += c;
        }
    }
    quoted += '\'';
    return quoted;
}

std::string permissionScriptText(const std::filesystem::path& localizableStrings, uid_t uid) {
    const std::filesystem::path folder = localizableStrings.parent_path();
    char digits[24];
    // 24 characters hold any 64-bit value in decimal.
    const auto end = std::to_chars(digits, digits + sizeof digits, uid).ptr;
    // -h: a link planted under one of these names is handed over itself, never what it points
    // at (the script runs as root).
    const std::string chown = "chown -h " + std::string(digits, end) + " ";
    std::string script = "#!/bin/sh\n\n";
    for (const std::filesystem::path& item : {folder, folder / "TextStyles.plist", folder / "Localizable.strings"}) {
        script += chown + shellQuote(item.string()) + ";\n";
    }
    script += "exit 0;";
    return script;
}

std::optional<std::filesystem::path> PermissionScriptFiles::create(const std::filesystem::path& folder,
                                                                   std::string_view text) {
    const std::filesystem::path script = folder / kPermissionScriptName;
    // unlink removes a link itself, never what it points to.
    if (::unlink(script.c_str()) != 0 && errno != ENOENT) return std::nullopt;
    // O_EXCL: if anything appears under the name meanwhile, we fail rather than use it.
    const int fd = ::open(script.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) return std::nullopt;
    const bool written = writeAll(fd, text);
    // A failed close may have lost bytes, so it counts as a failed write and the partial file is
    // removed.
    if (::close(fd) != 0 || !written) {
        ::unlink(script.c_str());
        return std::nullopt;
    }
    return script;
}

bool PermissionScriptFiles::makeExecutable(const std::filesystem::path& script) {
    // O_NONBLOCK keeps a FIFO under the name from blocking the open; S_ISREG then refuses it.
    const int fd = ::open(script.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    const bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::fchmod(fd, 0755) == 0;
    ::close(fd);
    return ok;
}

bool PermissionScriptFiles::remove(const std::filesystem::path& script) {
    // A script that is already gone counts as removed.
    return ::unlink(script.c_str()) == 0 || errno == ENOENT;
}

}  // namespace platform
