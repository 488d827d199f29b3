/*
 * Holds the wire format shared by the helper and the patcher. It checks the argument path and
 * takes the handover user from pkexec's environment. It also writes and reads result lines and
 * folder lines, and names the exit statuses. resultLine and parseResultLine are inverses, and so
 * are folderLine and parseFolderLine.
 */
#include "privileged/GrantProtocol.h"

#include "model/Bundle.h"
#include "model/SettingsModel.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <vector>

namespace grant {

namespace {

// Starts after the leading slash, so the path must begin with '/'. For example, "/a//b/" splits
// into "a", "", "b" and "", and the empty parts let the caller reject doubled or trailing slashes.
std::vector<std::string_view> components(std::string_view path) {
    std::vector<std::string_view> parts;
    std::size_t start = 1;
    for (;;) {
        const std::size_t slash = path.find('/', start);
        parts.push_back(path.substr(start, slash == std::string_view::npos ? slash : slash - start));
        if (slash == std::string_view::npos) return parts;
        start = slash + 1;
    }
}

// The language folder's name must match one of the model's languages plus the suffix exactly.
bool isLanguageFolderName(std::string_view name) {
    for (const model::Language& language : model::kLanguages) {
        if (name == std::string(language.folder) + model::kLanguageFolderSuffix) return true;
    }
    return false;
}

bool endsWith(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

}  // namespace

bool isLanguageFolderPath(std::string_view path) {
    if (path.empty() || path.front() != '/') return false;
    const std::vector<std::string_view> parts = components(path);
    for (std::string_view part : parts) {
        if (part.empty() || part == "." || part == "..") return false;
    }
    // The last four parts must be "<name>.app", "Contents", "Resources" and the language folder.
    // Any parts above them are free, so "/X.app/Contents/Resources/<language>.lproj" gives n = 4
    // and passes. The size check rejects a bundle named only ".app".
    if (parts.size() < 4) return false;
    const std::size_t n = parts.size();
    const std::string_view bundle = parts[n - 4];
    return bundle.size() > 4 && endsWith(bundle, ".app") && parts[n - 3] == "Contents" && parts[n - 2] == "Resources" &&
           isLanguageFolderName(parts[n - 1]);
}

std::optional<uid_t> handoverUser(const char* pkexecUid, uid_t realUser) {
    // pkexec runs its program with the real user id 0 and says for whom; anything else is
    // somebody starting the helper by hand, with an environment of their making.
    if (pkexecUid == nullptr || realUser != 0) return std::nullopt;
    const std::string_view text(pkexecUid);
    // Digits only: from_chars would stop quietly at "12abc" and take "-1" for a number.
    if (text.empty() || text.find_first_not_of("0123456789") != std::string_view::npos) return std::nullopt;
    // pkexec writes the id as a plain number: "01002" is somebody else's spelling.
    if (text.size() > 1 && text.front() == '0') return std::nullopt;
    uid_t uid = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), uid);
    // A number too large for uid_t fails here with result_out_of_range. For a 32-bit uid_t,
    // "4294967296" is such a number.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    if (uid == std::numeric_limits<uid_t>::max()) return std::nullopt;
    return uid;
}

std::string resultLine(std::string_view item, int error) {
    std::string line(item);
    if (error == 0) return line + " ok\n";
    // strerrorname_np returns null for a value it does not know, and "E?" is written in its place.
    // Sixteen characters hold any int in decimal. For example, ("folder", ELOOP) gives the example
    // line in the header.
    const char* name = ::strerrorname_np(error);
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, error).ptr;
    line.append(" ").append(name ? name : "E?").append(" ").append(digits, end);
    line.append(" ").append(std::strerror(error)).append("\n");
    return line;
}

// The item is the text before the first space, and "ok" is success. Otherwise the name only has to
// start with 'E', so "E?" passes, and it is not compared with the number. For "folder ELOOP 40 Too
// many levels…" the number part is "40 Too many…": 40 is parsed, the parse stops at the space, and
// the rest becomes words. Zero and negative numbers are rejected.
std::optional<Result> parseResultLine(std::string_view line) {
    const std::size_t first = line.find(' ');
    if (first == 0 || first == std::string_view::npos) return std::nullopt;
    Result result{std::string(line.substr(0, first)), 0, {}};
    const std::string_view rest = line.substr(first + 1);
    if (rest == "ok") return result;
    const std::size_t second = rest.find(' ');
    if (second == std::string_view::npos || rest.substr(0, 1) != "E") return std::nullopt;
    const std::string_view number = rest.substr(second + 1);
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), result.error);
    if (error != std::errc() || result.error <= 0 || end == number.data()) return std::nullopt;
    if (end == number.data() + number.size()) return result;
    if (*end != ' ') return std::nullopt;
    result.words = std::string(end + 1, number.data() + number.size());
    return result;
}

std::string folderLine(std::size_t index) {
    return std::string(kFolderLine).append(" ").append(std::to_string(index)).append("\n");
}

std::optional<std::size_t> parseFolderLine(std::string_view line) {
    // The length check makes sure at least one character follows the space, so "velarion-folder "
    // alone is rejected.
    if (!line.starts_with(kFolderLine) || line.size() < kFolderLine.size() + 2 || line[kFolderLine.size()] != ' ')
        return std::nullopt;
    const std::string_view number = line.substr(kFolderLine.size() + 1);
    std::size_t index = 0;
    const auto [end, error] = std::from_chars(number.data(), number.data() + number.size(), index);
    if (error != std::errc() || end != number.data() + number.size()) return std::nullopt;
    return index;
}

std::string_view exitMeaning(int status) {
    // Any int can be cast here. Values outside the enumeration, such as 1, reach "unknown status".
    switch (static_cast<GrantExit>(status)) {
    case GrantExit::Done: return "all handed over";
    case GrantExit::BadArgument: return "not a language folder of an application bundle";
    case GrantExit::BadUser: return "not started by pkexec for a user";
    case GrantExit::FolderRefused: return "the folder was refused";
    case GrantExit::NotRootsBundle: return "the bundle is not root's alone";
    case GrantExit::FileRefused: return "a file was refused";
    case GrantExit::HandoverFailed: return "the handover failed";
    }
    return "unknown status";
}

}  // namespace grant
