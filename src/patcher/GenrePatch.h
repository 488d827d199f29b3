// Switching iTunes' localisation of genre names off (the names of "genre.txt" written into
// "Localizable.strings") or on again (the file's backup put back).
#pragma once

#include "model/Bundle.h"
#include "platform/AtomicFile.h"
#include "platform/Outcome.h"
#include "platform/Platform.h"

#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace patcher {

// One line of the genre list: the text before "</key>" of a genre entry (used as a pattern) and
// the name its string is to become, already escaped for XML.
struct GenreEntry {
    std::string key;
    std::string name;
};

// The entries of a genre list, in file order. A line takes part when it holds " = "; split at
// double quotes, the second piece is the key and the fourth the name ("&" becomes "&amp;" in
// the name only). A line with an empty key is left out.
std::vector<GenreEntry> parseGenreList(std::string_view text);

// The XML form of a strings file with each entry's first match of key + ".*</string>" ("."
// matching line ends, repetitions lazy) rewritten to key, "</key>", LF, tab and the new string.
// A key that is not a valid pattern, or whose search the engine gives up, changes nothing.
// The text is taken, not copied: a whole strings file's XML form can be large.
std::string replaceGenres(std::string xml, const std::vector<GenreEntry>& entries);

// The name each entry's search finds now (the string of its first match), or nothing where the
// key does not occur; in the order of `entries`.
std::vector<std::optional<std::string>> genreNames(std::string_view xml, const std::vector<GenreEntry>& entries);

// The XML form of a binary (or XML) property list. `item` is the file the bytes came from, for
// the failure (NotAPropertyList when they could not be converted).
platform::Outcome<std::string> xmlForm(std::string_view bytes, const std::filesystem::path& item,
                                       platform::PlistConverter& converter);

// What the genre step does to "Localizable.strings", worked out without touching it.
struct GenrePlan {
    enum class Action { Keep, PutBackBackup, Replace };
    Action action = Action::Keep;
    std::string original;  // Replace: the file as it is now, for the backup made once
    mode_t mode = 0644;    // Replace: the file's permission bits, kept by its backup
    std::string patched;   // Replace: the binary file the step writes
    // Replace: the file's owner and group as read, kept by its backup and its replacement.
    platform::FileOwner owner{};
};

// Reads "Localizable.strings" in the language folder and, for localize false, the genre list, and
// edits the file's XML form in memory. The failure names what could not be read or converted.
platform::Outcome<GenrePlan> planGenreStep(const platform::Folder& languageFolder, bool localize,
                                           const std::filesystem::path& genreList, platform::PlistConverter& converter);

// What the plan says, done: nothing, the backup put back, or the backup made once and the file
// replaced atomically. On failure the file is as it was.
platform::Outcome<> writeGenres(const platform::Folder& languageFolder, const GenrePlan& plan);

// The genre step on `localizableStrings`. localize false: the backup made once, then the file
// converted, edited and converted back in memory and replaced atomically. localize true:
// the backup, if any, renamed over the file. On failure (a missing or unreadable `genreList`
// included) the file is as it was before the step.
platform::Outcome<> patchGenres(const std::filesystem::path& localizableStrings, bool localize,
                                const std::filesystem::path& genreList, platform::PlistConverter& converter);

}  // namespace patcher
