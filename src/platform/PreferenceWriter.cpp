// libplist's parser recurses once per nesting level (see LibplistConverter.cpp), so the read,
// the change and the write of the file all happen in a child process.
#include "platform/PreferenceWriter.h"

#include "platform/AtomicFile.h"
#include "platform/ChildProcess.h"
#include "platform/Decimal.h"

#include <plist/plist.h>

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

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
    Outcome<std::string> content = readFile(file, std::string::npos);
    if (!content) return Unreadable;
    bytes = std::move(*content);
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

// Runs in the child: the domain written back in binary form, in one atomic replacement; takes
// `root` and frees it.
Update writeDomain(const std::filesystem::path& file, plist_t root) {
    char* out = nullptr;
    std::uint32_t length = 0;
    plist_to_bin(root, &out, &length);
    plist_free(root);
    if (!out) return NotWritten;
    const bool ok = replaceFile(file, std::string_view(out, length), {.throughLink = true}).ok();
    plist_to_bin_free(out);
    return ok ? Written : NotWritten;
}

// Runs in the child.
Update update(const std::filesystem::path& file, const std::string& key, PreferenceValue value) {
    plist_t root = nullptr;
    const Update read = readDomain(file, root);
    if (read != Written) return read;
    plist_dict_set_item(root, key.c_str(), newNode(value));
    return writeDomain(file, root);
}

// Runs in the child: the keys without the ones asked for, written only when one was there.
Update removeKeys(const std::filesystem::path& file, const std::vector<std::string>& keys) {
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) return errno == ENOENT ? Written : Unreadable;
    plist_t root = nullptr;
    const Update read = readDomain(file, root);
    // Nothing of ours can be read out of a file that is no property list: it stays as it is.
    if (read == NotAPreferenceFile) return Written;
    if (read != Written) return read;
    bool changed = false;
    for (const std::string& key : keys) {
        if (!plist_dict_get_item(root, key.c_str())) continue;
        plist_dict_remove_item(root, key.c_str());
        changed = true;
    }
    if (!changed) {
        plist_free(root);
        return Written;
    }
    return writeDomain(file, root);
}

// One line per key, as the child hands readings to the parent: "-" absent, "?" another kind of
// value, "b0"/"b1" a boolean, "i" and the number an integer.
void describe(plist_t node, std::string& out) {
    if (!node) {
        out += '-';
    } else if (plist_get_node_type(node) == PLIST_BOOLEAN) {
        std::uint8_t b = 0;
        plist_get_bool_val(node, &b);
        out += b ? "b1" : "b0";
    } else if (plist_get_node_type(node) == PLIST_UINT) {
        std::uint64_t n = 0;
        plist_get_uint_val(node, &n);
        const auto value = static_cast<std::int64_t>(n);
        if (value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max()) {
            out += '?';
        } else {
            out += 'i' + decimal(value);
        }
    } else {
        out += '?';
    }
    out += '\n';
}

Update readKeys(const std::filesystem::path& file, const std::vector<std::string>& keys, int fd) {
    plist_t root = nullptr;
    const Update read = readDomain(file, root);
    if (read != Written) return read;
    std::string out;
    for (const std::string& key : keys) describe(plist_dict_get_item(root, key.c_str()), out);
    plist_free(root);
    return writeAll(fd, out) ? Written : NotWritten;
}

std::optional<PreferenceReading> parseReading(std::string_view line) {
    if (line == "-") return PreferenceReading{};
    if (line == "?") return PreferenceReading{true, std::nullopt};
    if (line == "b0" || line == "b1") return PreferenceReading{true, PreferenceValue(line == "b1")};
    if (line.size() < 2 || line[0] != 'i') return std::nullopt;
    int n = 0;
    const auto [end, ec] = std::from_chars(line.data() + 1, line.data() + line.size(), n);
    if (ec != std::errc() || end != line.data() + line.size()) return std::nullopt;
    return PreferenceReading{true, PreferenceValue(n)};
}

// Renames the file to the first free name of its kind; never over another file.
bool moveAside(const std::filesystem::path& file) {
    for (int n = 1; n <= kMaxAsideNames; ++n) {
        std::string aside = file.string() + ".damaged";
        if (n > 1) {
            aside.append("-").append(decimal(n));
        }
        if (::renameat2(AT_FDCWD, file.c_str(), AT_FDCWD, aside.c_str(), RENAME_NOREPLACE) == 0) return true;
        if (errno != EEXIST) return false;
    }
    return false;
}

}  // namespace

PlistPreferenceWriter::PlistPreferenceWriter(std::filesystem::path preferencesFolder)
    : folder_([folder = std::move(preferencesFolder)] { return folder; }) {}

PlistPreferenceWriter::PlistPreferenceWriter(SpecialFolders& folders)
    : folder_([&folders] { return folders.preferences(); }) {}

std::filesystem::path PlistPreferenceWriter::file() const {
    return folder_() / (std::string(kITunesDomain) + ".plist");
}

namespace {

// What a child's status says about the domain's file.
Outcome<> outcomeOf(const ExitStatus& status, const std::filesystem::path& file) {
    if (status.succeeded()) return {};
    if (status.exited(Unreadable)) return failure(FailureKind::ReadFailed, file);
    if (status.exited(NotAPreferenceFile)) return failure(FailureKind::NotAPropertyList, file);
    return failure(FailureKind::WriteFailed, file);
}

}  // namespace

Outcome<> PlistPreferenceWriter::write(const std::string& key, PreferenceValue value) {
    const std::filesystem::path target = file();
    if (target.parent_path().empty()) return failure(FailureKind::NotFound, target);  // no Preferences folder known
    std::error_code ec;
    std::filesystem::create_directories(target.parent_path(), ec);  // it always exists on the Mac
    if (ec) return systemFailure(FailureKind::WriteFailed, target.parent_path(), ec.value());
    auto run = [&] { return runInChild([&] { return int(update(target, key, value)); }, kTimeLimit); };
    ExitStatus status = run();
    if (status.exited(NotAPreferenceFile)) {
        if (!moveAside(target)) return systemFailure(FailureKind::WriteFailed, target, errno);
        status = run();
    }
    return outcomeOf(status, target);
}

}  // namespace platform

namespace platform {

Outcome<std::vector<PreferenceReading>> PlistPreferenceWriter::read(const std::vector<std::string>& keys) {
    const std::filesystem::path target = file();
    const Failure unreadable = failure(FailureKind::ReadFailed, target);
    if (target.parent_path().empty()) return unreadable;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return systemFailure(FailureKind::ReadFailed, target, errno);
    // The answer is a few bytes a key, well within what the pipe holds while the child runs.
    const ExitStatus status = runInChild(
        [&] {
            ::close(fds[0]);
            return int(readKeys(target, keys, fds[1]));
        },
        kTimeLimit);
    ::close(fds[1]);
    std::string answer;
    char chunk[4096];
    for (;;) {
        const ssize_t n = ::read(fds[0], chunk, sizeof chunk);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        answer.append(chunk, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (Outcome<> ran = outcomeOf(status, target); !ran) return ran.failure();

    std::vector<PreferenceReading> readings;
    std::string_view rest(answer);
    while (!rest.empty()) {
        const std::size_t eol = rest.find('\n');
        if (eol == std::string_view::npos) return unreadable;
        const std::optional<PreferenceReading> reading = parseReading(rest.substr(0, eol));
        if (!reading) return unreadable;
        readings.push_back(*reading);
        rest.remove_prefix(eol + 1);
    }
    if (readings.size() != keys.size()) return unreadable;
    return readings;
}

Outcome<> PlistPreferenceWriter::remove(const std::vector<std::string>& keys) {
    const std::filesystem::path target = file();
    if (target.parent_path().empty()) return failure(FailureKind::NotFound, target);
    return outcomeOf(runInChild([&] { return int(removeKeys(target, keys)); }, kTimeLimit), target);
}

}  // namespace platform
