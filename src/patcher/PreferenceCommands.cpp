#include "patcher/PreferenceCommands.h"

#include "platform/PreferenceWriter.h"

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

std::vector<std::string> preferenceCommands(const model::Choices& choices) {
    std::vector<std::string> commands;
    for (const PreferenceWrite& w : preferenceWrites(choices))
        commands.push_back(platform::defaultsWriteCommand(w.key, w.value));
    return commands;
}

}  // namespace patcher
