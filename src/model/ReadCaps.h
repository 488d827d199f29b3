// The most the program reads of each file it reads: a larger file is refused as too large, and
// the message that says so names the cap of that file. The property-list library itself reads
// any size its read budget allows (8 times the file plus 64 MiB for the whole read); these caps
// keep what another account, a damaged download or a mistaken path puts in place from making
// the program hold gigabytes. Each cap stands far above what the file ever holds.
#pragma once

#include "model/Bundle.h"

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace model {

enum class ReadFile : std::uint8_t {
    Settings,          // Velarion.plist, or the file given with --settings
    KeptFolder,        // the folder chosen last, beside the settings file
    PreferenceDomain,  // com.apple.iTunes.plist
    PreferenceBackup,  // its backup
    TextStyles,        // the bundle's TextStyles.plist (and its backup)
    Localizable,       // the bundle's Localizable.strings (and its backup)
    GenreList,         // genre.txt in the program's resources
};

struct ReadCap {
    ReadFile file;
    std::string_view name;
    std::uint64_t bytes;
};

inline constexpr std::uint64_t kKiB = 1024;
inline constexpr std::uint64_t kMiB = 1024 * kKiB;

inline constexpr ReadCap kReadCaps[] = {
    {ReadFile::Settings, "Velarion.plist", 16 * kMiB},
    {ReadFile::KeptFolder, kBundleFolderFile, 64 * kKiB},
    {ReadFile::PreferenceDomain, kPreferenceDomainFile, 64 * kMiB},
    {ReadFile::PreferenceBackup, kPreferenceBackup, 64 * kMiB},
    {ReadFile::TextStyles, kTextStylesFile, 16 * kMiB},
    {ReadFile::Localizable, kLocalizableFile, 64 * kMiB},
    {ReadFile::GenreList, kGenreListFile, 1 * kMiB},
};

constexpr std::size_t readCap(ReadFile file) {
    return static_cast<std::size_t>(kReadCaps[static_cast<std::size_t>(file)].bytes);
}

// The rows stand in the order of the enumeration.
static_assert([] {
    for (std::size_t i = 0; i < std::size(kReadCaps); ++i) {
        if (static_cast<std::size_t>(kReadCaps[i].file) != i) return false;
    }
    return true;
}());

}  // namespace model
