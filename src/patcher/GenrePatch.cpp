#include "patcher/GenrePatch.h"

#include "patcher/PatchFiles.h"
#include "patcher/Regex.h"
#include "platform/AtomicFile.h"

#include <optional>
#include <system_error>

namespace patcher {

namespace {

// The n-th piece (from 0) of `line` split at double quotes; empty when there is none.
std::string_view quotedPiece(std::string_view line, int n) {
    std::size_t start = 0;
    for (int i = 0; i < n; ++i) {
        const std::size_t quote = line.find('"', start);
        if (quote == std::string_view::npos) return {};
        start = quote + 1;
    }
    return line.substr(start, line.find('"', start) - start);
}

std::string escapeAmpersands(std::string_view s) {
    std::string out;
    out.reserve(s.size());
    for (const char c : s) {
        if (c == '&') {
            out += "&amp;";
        } else {
            out += c;
        }
    }
    return out;
}

struct CompiledEntry {
    Regex search;
    std::string replacement;
};

std::optional<CompiledEntry> compile(const GenreEntry& entry) {
    try {
        std::string replacement = entry.key;
        replacement.append("</key>\n\t<string>").append(entry.name).append("</string>");
        return CompiledEntry{Regex(entry.key + ".*</string>", kDotAll | kUngreedy), std::move(replacement)};
    } catch (const RegexError&) {
        return std::nullopt;
    }
}

bool restoreBackup(const std::filesystem::path& strings) {
    const std::filesystem::path backup = strings.parent_path() / kLocalizableBackup;
    if (!somethingAt(backup)) return true;
    std::error_code ec;
    std::filesystem::rename(backup, strings, ec);  // one rename: the old file or the backup
    return !ec;
}

// Binary -> XML -> edited -> binary on a scratch copy, so that the file itself never holds the
// XML form and a failed conversion leaves it untouched.
bool replaceNames(const std::filesystem::path& strings, const std::vector<GenreEntry>& entries,
                  platform::PlistConverter& converter) {
    std::string original;
    if (!platform::readRegularFile(strings, original)) return false;
    const ScratchFile scratch(strings);
    if (!scratch.write(original) || !converter.toXml(scratch.path())) return false;
    std::string text;
    if (!platform::readRegularFile(scratch.path(), text)) return false;
    if (!scratch.write(replaceGenres(text, entries)) || !converter.toBinary(scratch.path())) {
        return false;
    }
    std::string binary;
    if (!platform::readRegularFile(scratch.path(), binary)) return false;
    if (!backupOnce(strings.parent_path() / kLocalizableBackup, original)) return false;
    return platform::replaceFileAtomically(strings, binary);
}

}  // namespace

std::vector<GenreEntry> parseGenreList(std::string_view text) {
    std::vector<GenreEntry> entries;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find(" = ") == std::string_view::npos) continue;
        const std::string_view key = quotedPiece(line, 1);
        // An empty key would match from the very start of the file.
        if (key.empty()) continue;
        entries.push_back({std::string(key), escapeAmpersands(quotedPiece(line, 3))});
    }
    return entries;
}

std::string replaceGenres(std::string_view xml, const std::vector<GenreEntry>& entries) {
    std::string text(xml);
    for (const GenreEntry& entry : entries) {
        const std::optional<CompiledEntry> compiled = compile(entry);
        if (!compiled) continue;
        try {
            replaceFirst(text, compiled->search, compiled->replacement);
        } catch (const RegexError&) {
            // A key whose search exhausts the engine's limits is skipped like an invalid one.
        }
    }
    return text;
}

bool patchGenres(const std::filesystem::path& localizableStrings, bool localize,
                 const std::filesystem::path& genreList, platform::PlistConverter& converter) {
    try {
        if (localize) return restoreBackup(localizableStrings);
        std::string list;
        if (!platform::readRegularFile(genreList, list)) return false;
        return replaceNames(localizableStrings, parseGenreList(list), converter);
    } catch (const std::exception&) {
        return false;
    }
}

}  // namespace patcher
