#include "patcher/LanguageFolders.h"

#include "model/SettingsModel.h"

namespace patcher {

std::string getLprojName(std::string_view menuText) {
    // Byte equality: the menu texts hold no letter that has another case, so ignoring case
    // could not match anything more.
    for (const model::Language& row : model::kLanguages) {
        if (menuText == row.menuText) return row.folder;
    }
    return {};
}

}  // namespace patcher
