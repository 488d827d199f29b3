// libplist's parser recurses once per nesting level (see LibplistConverter.cpp), so the read,
// the change and the write of the file all happen in a child process.
#include "platform/PreferenceWriter.h"

#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <charconv>
#include <chrono>
#include <cstdint>
#include <limits>

namespace platform {

namespace {

constexpr std::chrono::seconds kTimeLimit{60};
constexpr int kMaxAsideNames = 100;

// The child's exit statuses.
enum Update : int { Written = 0, NotWritten = 1, NotAPreferenceFile = 2, Unreadable = 3 };

plist_t newNode(PreferenceValue value) {
    if (const bool* b = std::get_if<bool>(&value)) return plist_new_bool(*b ? 1 : 0);
    // libplist keeps integers as 64 bits: a negative one goes in as its two's complement.
    return plist_new_uint(static_cast<std::uint64_t>(static_cast<std::int64_t>(std::get<int>(value))));
}

// A missing file is an empty domain; anything else must be a property list with a dictionary.
Update readDomain(const std::filesystem::path& file, plist_t& root) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno != ENOENT) return Unreadable;
        root = plist_new_dict();
        return Written;
    }
    std::string bytes;
    if (!readRegularFile(file, bytes)) return Unreadable;
    if (bytes.size() > std::numeric_limits<std::uint32_t>::max()) return Unreadable;
    root = nullptr;
    plist_from_memory(bytes.data(), static_cast<std::uint32_t>(bytes.size()), &root);
    if (!root) return NotAPreferenceFile;
    if (plist_get_node_type(root) != PLIST_DICT) {
        plist_free(root);
        root = nullptr;
        return NotAPreferenceFile;
    }
    return Written;
}

// Runs in the child.
Update update(const std::filesystem::path& file, const std::string& key, PreferenceValue value) {
    plist_t root = nullptr;
    const Update read = readDomain(file, root);
    if (read != Written) return read;
    plist_dict_set_item(root, key.c_str(), newNode(value));
    char* out = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    plist_free(root);
    if (!out) return NotWritten;
    const bool ok = replaceFileAtomically(file, std::string_view(out, length));
    plist_to_bin_free(out);
    return ok ? Written : NotWritten;
}

// Renames the file to the first free name of its kind; never over another file.
bool moveAside(const std::filesystem::path& file) {
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string aside = file.string() + ".damaged";
        if (n > 1) {
            char digits[16];
            const auto end = std::to_chars(digits, digits + sizeof digits, n).ptr;
            aside.append("-").append(digits, end);
        }
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

std::string defaultsWriteCommand(std::string_view key, PreferenceValue value) {
    std::string command = "defaults write ";
    command.append(kITunesDomain).append(" ").append(key);
    if (const bool* b = std::get_if<bool>(&value)) return command + (*b ? " -bool YES" : " -bool NO");
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, std::get<int>(value)).ptr;
    return command.append(" -int ").append(digits, end);
}

PlistPreferenceWriter::PlistPreferenceWriter(std::filesystem::path preferencesFolder)
    : folder_([folder = std::move(preferencesFolder)] { return folder; }) {}

PlistPreferenceWriter::PlistPreferenceWriter(SpecialFolders& folders)
    : folder_([&folders] { return folders.preferences(); }) {}

std::filesystem::path PlistPreferenceWriter::file() const {
    return folder_() / (std::string(kITunesDomain) + ".plist");
}

bool PlistPreferenceWriter::write(const std::string& key, PreferenceValue value) {
    const std::filesystem::path target = file();
    if (target.parent_path().empty()) return false;  // no Preferences folder known
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);  // it always exists on the Mac
    if (ec) return false;
    auto run = [&] { return runInChild([&] { return int(update(target, key, value)); }, kTimeLimit); };
    ExitStatus status = run();
    if (status.exited(NotAPreferenceFile)) {
        if (!moveAside(target)) return false;
        status = run();
    }
    return status.succeeded();
}

}  // namespace platform
