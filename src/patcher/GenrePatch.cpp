/*
 * Turns the localisation of genre names off by rewriting entries of "Localizable.strings" from a
 * genre list, or on again by putting the file's backup back. parseGenreList turns the list into
 * key and name pairs. compile makes each key into a lazy pattern that reaches the nearest
 * "</string>", and replaceGenres and genreNames run those patterns over the file's XML form.
 * planGenreStep does all reading and conversion into a GenrePlan without touching the folder, and
 * writeGenres carries out a plan made that way. patchGenres chains open, plan and write for one
 * folder.
 */
#include "patcher/GenrePatch.h"

#include "model/ReadCaps.h"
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
    // When no quote follows, find gives npos and substr clamps to the end, so the last piece runs
    // to the end of the line. In "Rock" = "Rock & Roll"; piece 1 is Rock, piece 3 is Rock & Roll,
    // and piece 4 is the semicolon.
    return line.substr(start, line.find('"', start) - start);
}

// Only '&' is rewritten; every other character is copied as it is.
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

// The key goes into the pattern as it stands, so any regex metacharacters in it act, and a key
// that fails to compile gives nothing. With key Rock and name Pop, the replacement is
// "Rock</key>\n\t<string>Pop</string>". The ungreedy dot-all pattern stops at the first
// "</string>" after the key, even across lines.
std::optional<CompiledEntry> compile(const GenreEntry& entry) {
    try {
        std::string replacement = entry.key;
        replacement.append("</key>\n\t<string>").append(entry.name).append("</string>");
        return CompiledEntry{Regex(entry.key + ".*</string>", kDotAll | kUngreedy), std::move(replacement)};
    } catch (const RegexError&) {
        return std::nullopt;
    }
}

}  // namespace

std::vector<GenreEntry> parseGenreList(std::string_view text) {
    std::vector<GenreEntry> entries;
    while (!text.empty()) {
        const std::size_t eol = text.find('\n');
        std::string_view line = text.substr(0, eol);
        // A last line without a line end is taken whole and empties the text, which ends the loop.
        // The CR stripped below makes CRLF lists parse the same as LF ones.
        text = eol == std::string_view::npos ? std::string_view() : text.substr(eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A line without " = " takes no part, whatever its quotes hold.
        if (line.find(" = ") == std::string_view::npos) continue;
        const std::string_view key = quotedPiece(line, 1);
        // An empty key would match from the very start of the file.
        if (key.empty()) continue;
        entries.push_back({std::string(key), escapeAmpersands(quotedPiece(line, 3))});
    }
    return entries;
}

std::string replaceGenres(std::string text, const std::vector<GenreEntry>& entries) {
    // Entries are applied in list order to text that earlier entries may already have changed, so
    // a later key can match text written by an earlier replacement. Each key rewrites only its
    // first match.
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

std::vector<std::optional<std::string>> genreNames(std::string_view xml, const std::vector<GenreEntry>& entries) {
    std::vector<std::optional<std::string>> names;
    names.reserve(entries.size());
    for (const GenreEntry& entry : entries) {
        // The slot is added before any skip, so names[i] always belongs to entries[i]. It stays
        // empty when the key is invalid, the search gives up, or nothing matches.
        std::optional<std::string>& name = names.emplace_back();
        const std::optional<CompiledEntry> compiled = compile(entry);
        if (!compiled) continue;
        std::optional<MatchSpan> found;
        try {
            found = compiled->search.find(xml);
        } catch (const RegexError&) {
        }
        if (!found) continue;
        const std::string_view match = xml.substr(found->begin, found->end - found->begin);
        // The match ends in "</string>", so the last "<string>" inside it opens the value just
        // before that end. In "Rock</key>\n\t<string>Pop</string>" the name is Pop. No unescaping
        // is done, so "&amp;" comes back as it stands in the XML.
        const std::size_t open = match.rfind("<string>");
        const std::size_t close = match.rfind("</string>");
        if (open == std::string_view::npos || close < open) continue;
        const std::size_t from = open + std::string_view("<string>").size();
        name = std::string(match.substr(from, close - from));
    }
    return names;
}

namespace {

// `bytes` in the form `to`; a failure names `item`.
platform::Outcome<std::string> converted(std::string_view bytes, const std::filesystem::path& item,
                                         platform::PlistConverter& converter, platform::PlistConverter::Form to) {
    platform::Outcome<std::string> out = converter.convert(bytes, to);
    // Only a NotAPropertyList failure is replaced, by one naming `item`; any other failure of the
    // converter is returned unchanged.
    if (!out && out.failure().kind == platform::FailureKind::NotAPropertyList)
        return platform::failure(platform::FailureKind::NotAPropertyList, item);
    return out;
}

}  // namespace

platform::Outcome<std::string> xmlForm(std::string_view bytes, const std::filesystem::path& item,
                                       platform::PlistConverter& converter) {
    return converted(bytes, item, converter, platform::PlistConverter::Form::Xml);
}

platform::Outcome<GenrePlan> planGenreStep(const platform::Folder& languageFolder, bool localize,
                                           const std::filesystem::path& genreList,
                                           platform::PlistConverter& converter) {
    GenrePlan plan;
    // Turning localisation on reads nothing. With a backup present the plan puts it back;
    // otherwise the action stays Keep and the file is left alone.
    if (localize) {
        if (somethingAt(languageFolder, model::kLocalizableBackup)) plan.action = GenrePlan::Action::PutBackBackup;
        return plan;
    }
    const std::filesystem::path strings = languageFolder.path / model::kLocalizableFile;
    // The genre list is read first, so a list that cannot be read fails before the strings file is
    // opened.
    const platform::Outcome<std::string> list =
        platform::readFile(genreList, model::readCap(model::ReadFile::GenreList));
    if (!list) return list.failure();
    // The owner and mode are those of what was read, never looked up by name again.
    platform::Outcome<platform::ReadFile> original = platform::readOwnedFileIn(
        languageFolder, model::kLocalizableFile, model::readCap(model::ReadFile::Localizable));
    if (!original) return original.failure();
    // Binary -> XML -> edited -> binary in memory, so that the file itself never holds the XML
    // form and a failed conversion leaves it untouched.
    platform::Outcome<std::string> xml = xmlForm(original->bytes, strings, converter);
    if (!xml) return xml.failure();
    // The list is parsed and applied to the XML text, which is moved in rather than copied, and
    // the result is converted back to binary. A failure at either conversion returns before the
    // plan says Replace.
    platform::Outcome<std::string> patched = converted(replaceGenres(std::move(*xml), parseGenreList(*list)), strings,
                                                       converter, platform::PlistConverter::Form::Binary);
    if (!patched) return patched.failure();
    plan.action = GenrePlan::Action::Replace;
    // Bytes, mode and owner all come from the one read, so the backup written later holds exactly
    // the bytes that were converted.
    plan.original = std::move(original->bytes);
    plan.mode = original->mode;
    plan.owner = original->owner;
    plan.patched = std::move(*patched);
    return plan;
}

platform::Outcome<> patchGenres(const std::filesystem::path& localizableStrings, bool localize,
                                const std::filesystem::path& genreList, platform::PlistConverter& converter) {
    const std::filesystem::path folder = localizableStrings.parent_path();
    const platform::Outcome<OpenedFolder> opened = openLanguageFolder(folder);
    if (!opened) return opened.failure();
    const platform::Outcome<GenrePlan> plan = planGenreStep(opened->folder(), localize, genreList, converter);
    if (!plan) return plan;
    return writeGenres(opened->folder(), *plan);
}

platform::Outcome<> writeGenres(const platform::Folder& languageFolder, const GenrePlan& plan) {
    switch (plan.action) {
    case GenrePlan::Action::Keep: return {};
    case GenrePlan::Action::PutBackBackup:
        return platform::Outcome<>(putBackupBack(languageFolder, model::kLocalizableBackup, model::kLocalizableFile));
    case GenrePlan::Action::Replace:
        // The backup comes before the replacement; when it fails, the step returns and the file
        // stays as it was read.
        if (auto backedUp = backupOnce(languageFolder, model::kLocalizableBackup, plan.original, plan.mode, plan.owner);
            !backedUp)
            return backedUp;
        return platform::replaceFileIn(languageFolder, model::kLocalizableFile, plan.patched,
                                       {.mode = plan.mode, .owner = plan.owner});
    }
    // Reached only when `action` holds a value outside the three enumerators.
    return platform::failure(platform::FailureKind::Internal, languageFolder.path / model::kLocalizableFile);
}

}  // namespace patcher
