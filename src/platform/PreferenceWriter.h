// The iTunes preference domain: the command line the Mac runs (defaults write), and the stand-in
// here, which writes the same key, type and value into "com.apple.iTunes.plist" through libplist.
#pragma once

#include "platform/Platform.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace platform {

inline constexpr std::string_view kITunesDomain = "com.apple.iTunes";

// The domain's file in the Preferences folder, binary like the platform's own, every other key
// kept. A file there that is not a property list with a dictionary at its root is moved aside
// (renamed "com.apple.iTunes.plist.damaged", or "...damaged-N" when that is taken) and a fresh
// one written; a file that cannot be read at all is left alone and the write fails. Reading and
// removing never move a file.
class PlistPreferenceWriter : public PreferenceWriter {
public:
    explicit PlistPreferenceWriter(std::filesystem::path preferencesFolder);
    // The folder asked for at each write, so that wiring the writer touches nothing on disk.
    explicit PlistPreferenceWriter(SpecialFolders& folders);
    Outcome<> write(const std::string& key, PreferenceValue value) override;
    Outcome<std::vector<PreferenceReading>> read(const std::vector<std::string>& keys) override;
    Outcome<> remove(const std::vector<std::string>& keys) override;
    std::filesystem::path file() const;

private:
    std::function<std::filesystem::path()> folder_;
};

}  // namespace platform
