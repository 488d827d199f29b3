// The iTunes preferences the patch writes, chosen by the radio buttons, one row per key. The
// backup and Ping keys are flags that disable or hide, so their "on" button writes NO; the
// store-link button writes two keys.
#pragma once

#include "model/SettingsModel.h"
#include "platform/Platform.h"

#include <array>
#include <string>
#include <vector>

namespace patcher {

// A preference key and the values it is written with: `whenSelected` while `button` is the
// selected one of its pair, `otherwise` while its partner is. The button is named as the window
// names it, and a name that is no button of a radio pair does not compile.
struct PreferenceRow {
    model::RadioButton button;
    const char* key;
    platform::PreferenceValue whenSelected;
    platform::PreferenceValue otherwise;
};

inline constexpr auto kPreferenceRows = std::to_array<PreferenceRow>({
    {"itsLinkOn", "show-store-arrow-links", true, false},
    {"itsLinkOn", "show-store-link-arrows", true, false},
    {"itsbutton", "invertStoreLinks", true, false},
    {"genreOn", "show-genre-when-browsing", true, false},
    {"backupOn", "AutomaticDeviceBackupsDisabled", false, true},
    {"playAtRipOn", "play-songs-while-importing", true, false},
    {"addTrackNoOn", "create-filenames-with-tracknumber", true, false},
    {"newButtonTypeOn", "full-window", 0, -1},
    {"pingBtnOn", "hide-ping-dropdown", false, true},
});

// The button that keeps iTunes' own genre names: while it is selected the genre step puts them
// back, otherwise it writes the names of the genre list.
inline constexpr model::RadioButton kLocalizeGenresButton = "chgGnrDefaultButton";

using platform::PreferenceWrite;

// The writes the choices ask for, in table order.
std::vector<PreferenceWrite> preferenceWrites(const model::Choices& choices);

// The keys of the rows, in table order: what the restore removes and the preview reads.
std::vector<std::string> preferenceKeys();

// "defaults write com.apple.iTunes KEY -bool YES|NO" or "... KEY -int N".
std::string defaultsWriteCommand(std::string_view key, platform::PreferenceValue value);

// The same as the command lines the Mac runs ("defaults write com.apple.iTunes ...").
std::vector<std::string> preferenceCommands(const model::Choices& choices);

}  // namespace patcher
