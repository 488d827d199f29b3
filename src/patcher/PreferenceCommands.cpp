/*
 * Turns the radio-button choices into preference writes, one per row of kPreferenceRows and in
 * table order, and renders each write as a `defaults write` line. preferenceCommands is built from
 * preferenceWrites, so the command preview and the writes always agree.
 */
#include "patcher/PreferenceCommands.h"

#include "model/Bundle.h"
#include "platform/Decimal.h"

namespace patcher {

std::vector<PreferenceWrite> preferenceWrites(const model::Choices& choices) {
    std::vector<PreferenceWrite> writes;
    writes.reserve(kPreferenceRows.size());
    for (const PreferenceRow& row : kPreferenceRows)
        writes.push_back({row.key, choices.selected(row.button) ? row.whenSelected : row.otherwise});
    return writes;
}

std::vector<std::string> preferenceKeys() {
    std::vector<std::string> keys;
    for (const PreferenceRow& row : kPreferenceRows) keys.emplace_back(row.key);
    return keys;
}

std::string defaultsWriteCommand(std::string_view key, platform::PreferenceValue value) {
    std::string command = "defaults write ";
    command.append(model::kITunesDomain).append(" ").append(key);
    if (const bool* b = std::get_if<bool>(&value)) return command + (*b ? " -bool YES" : " -bool NO");
    // Any value that is not a bool is read as an int. With newButtonTypeOn's partner selected this
    // gives "... full-window -int -1".
    return command.append(" -int ").append(platform::decimal(std::get<int>(value)));
}

std::vector<std::string> preferenceCommands(const model::Choices& choices) {
    std::vector<std::string> commands;
    for (const PreferenceWrite& w : preferenceWrites(choices)) commands.push_back(defaultsWriteCommand(w.key, w.value));
    return commands;
}

}  // namespace patcher
