// The files the program works on, by name: the iTunes bundle and the resources of its language
// folders with their backups, the program's own data files, and where each one lies.
#pragma once

#include <filesystem>
#include <string_view>

namespace model {

inline constexpr const char* kBundleName = "iTunes.app";
inline constexpr const char* kTextStylesFile = "TextStyles.plist";
inline constexpr const char* kTextStylesBackup = "backup_TextStyles1101.plist";
inline constexpr const char* kLocalizableFile = "Localizable.strings";
inline constexpr const char* kLocalizableBackup = "backup_Localizable1101.strings";
inline constexpr const char* kLanguageFolderSuffix = ".lproj";

// In the Preferences folder: iTunes' preference domain and the backup of the values the patch
// changes in it, made before the first apply.
inline constexpr const char* kITunesDomain = "com.apple.iTunes";
inline constexpr const char* kPreferenceDomainFile = "com.apple.iTunes.plist";
inline constexpr const char* kPreferenceBackup = "backup_com.apple.iTunes1101.plist";
// The folder the user last chose as the one holding iTunes.app: its path, nothing else. Beside
// the settings file, which keeps its own keys.
inline constexpr const char* kBundleFolderFile = "Velarion-iTunes-folder";

// In the program's resources folder.
inline constexpr const char* kGenreListFile = "genre.txt";
inline constexpr const char* kLogoFile = "Velarion11.png";

// "<bundle>/Contents/Resources": the folder that holds the language folders.
std::filesystem::path bundleResources(const std::filesystem::path& bundle);

// "<bundle>/Contents/Resources/<folderName>.lproj" for a folder base name of the language table.
std::filesystem::path languageFolder(const std::filesystem::path& bundle, std::string_view folderName);

// Whether the bundle holds that language: its folder has a Localizable.strings.
bool holdsLanguage(const std::filesystem::path& bundle, std::string_view folderName);

}  // namespace model
