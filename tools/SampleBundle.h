// A sample "iTunes.app" made from nothing but this file: language folders holding a
// "TextStyles.plist" laid out as iTunes lays it out, and a binary "Localizable.strings" with
// the genre entries of a genre list among a few thousand other strings. Used by the tests, the
// benchmark and the first-try run on a machine without iTunes.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace samplebundle {

struct Options {
    // Strings in each "Localizable.strings", the genre entries included.
    std::size_t strings = 3000;
    // Folder base names of the language folders to make ("Japanese" makes "Japanese.lproj").
    std::vector<std::string> folders{"Japanese", "English", "French", "German", "zh_CN"};
    // The genre list whose entries the strings files hold.
    std::filesystem::path genreList;
};

// The text of "TextStyles.plist" for a language folder: the twelve styles the patch rewrites
// among others, entries two tabs deep; "LCDTextLarge" before "LCDText"; the list and album
// display styles with "xp-font" and "xp-size", the rest without; "Track title display" with a
// nested dictionary before its "font".
std::string textStyles(std::string_view folder);

// Writes a binary strings file of `strings` entries: the genre entries of `genreList` (each
// with the folder's name for it) spread among generated interface strings.
bool writeLocalizable(const std::filesystem::path& file, std::string_view folder, std::size_t strings,
                      const std::filesystem::path& genreList, std::string* error = nullptr);

// "<applications>/iTunes.app/Contents/Resources/<folder>.lproj"
std::filesystem::path languageFolder(const std::filesystem::path& applications, std::string_view folder);

// Makes (or remakes) "iTunes.app" in `applications`. False, with `error` saying why, on failure.
bool makeSampleBundle(const std::filesystem::path& applications, const Options& options, std::string* error = nullptr);

}  // namespace samplebundle
