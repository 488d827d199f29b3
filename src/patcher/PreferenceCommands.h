// The nine iTunes preferences the patch writes, chosen by the radio buttons. Rows 4 and 8 are
// flags that disable or hide, so their "on" button writes NO; row 1 writes two keys.
#pragma once

#include "model/SettingsModel.h"
#include "platform/Platform.h"

#include <array>
#include <string>
#include <vector>

namespace patcher {

struct PreferenceRow {
    const char* button;  // the radio button tested
    const char* key;
    platform::PreferenceValue whenSelected;
    platform::PreferenceValue otherwise;
};

inline const std::array<PreferenceRow, 9> kPreferenceRows{{
    {"itsLinkOn", "show-store-arrow-links", true, false},
    {"itsLinkOn", "show-store-link-arrows", true, false},
    {"itsbutton", "invertStoreLinks", true, false},
    {"genreOn", "show-genre-when-browsing", true, false},
    {"backupOn", "AutomaticDeviceBackupsDisabled", false, true},
    {"playAtRipOn", "play-songs-while-importing", true, false},
    {"addTrackNoOn", "create-filenames-with-tracknumber", true, false},
    {"newButtonTypeOn", "full-window", 0, -1},
    {"pingBtnOn", "hide-ping-dropdown", false, true},
}};

using platform::PreferenceWrite;

// The writes the choices ask for, in table order.
std::vector<PreferenceWrite> preferenceWrites(const model::Choices& choices);

// The nine keys, in table order: what the restore removes and the preview reads.
std::vector<std::string> preferenceKeys();

// "defaults write com.apple.iTunes KEY -bool YES|NO" or "... KEY -int N".
std::string defaultsWriteCommand(std::string_view key, platform::PreferenceValue value);

// The same as the command lines the Mac runs ("defaults write com.apple.iTunes ...").
std::vector<std::string> preferenceCommands(const model::Choices& choices);

}  // namespace patcher
