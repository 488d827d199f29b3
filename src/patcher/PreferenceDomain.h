// The iTunes preference domain "com.apple.iTunes" as the program keeps it here: the file
// "com.apple.iTunes.plist" in the Preferences folder, binary like the platform's own, read and
// written in this process with the property-list library; every key the patch does not set is
// kept. Its backup "backup_com.apple.iTunes1101.plist" beside it holds the domain as it was
// before the first patch, so the restore gives the user's own values back. Unlike the bundle's
// backups it is never used up: a restore without it could only delete the user's values.
#pragma once

#include "platform/Platform.h"

#include <filesystem>
#include <functional>

namespace patcher {

class PreferenceDomain : public platform::PreferenceWriter {
public:
    explicit PreferenceDomain(std::filesystem::path preferencesFolder);
    // The folder asked for at each operation, so that wiring the domain touches nothing on disk.
    explicit PreferenceDomain(platform::SpecialFolders& folders);

    // A file there that is not a property list with a dictionary at its root is moved aside
    // (renamed "com.apple.iTunes.plist.damaged", or "...damaged-N" when that is taken) and a
    // fresh one written; a file that cannot be read at all is left alone and the write fails.
    // A link in place of the file (a set of dotfiles) stays a link: its target is written.
    platform::Outcome<> write(const std::vector<platform::PreferenceWrite>& values) override;
    platform::Outcome<std::vector<platform::PreferenceReading>> read(const std::vector<std::string>& keys) override;
    // A byte-exact copy of the file; without a file, a domain without keys.
    platform::Outcome<> keepBackup() override;
    // A domain that is no property list is left as it is.
    platform::Outcome<int> restoreBackup(const std::vector<std::string>& keys) override;
    // The file (through its link) and, when there is none yet, the backup: each tried. A folder
    // that is not there yet is made by the write: the nearest folder above it is tried instead.
    platform::Outcome<> canWrite() override;

    std::filesystem::path file() const;
    std::filesystem::path backup() const;

private:
    std::function<std::filesystem::path()> folder_;
};

}  // namespace patcher
