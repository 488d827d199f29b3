/*
 * Writes the choices into a property-list document and saves it. saveChoices first checks with
 * holdsSettingsShape; an unreadable or misshapen file is renamed to the name asideName picks, and
 * the document is replaced with a fresh one from `open`. Only then do storeChoices and Save run.
 * The error flag is cleared before storing, so only this store and save decide the result.
 */
#include "settings/SettingsFile.h"

#include "plist/plistDocument.h"

#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace settingsfile {

void storeChoices(plistDict& root, const model::Choices& choices) {
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i)
        root.SetBoolean(model::kRadioPairs[i].key, choices.driving[i]);
    plistDict& fonts = root.child(model::kFontSettingsKey);
    for (std::size_t s = 0; s < model::kStyles.size(); ++s)
        fonts.child(model::kStyles[s].key).SetString(model::kNameKey, choices.styles[s].nameText);
    root.SetInteger(model::kLanguageKey, choices.languageRow);
    for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
        if (!model::kStyles[s].isChangeAll())
            fonts.child(model::kStyles[s].key).SetInteger(model::kSizeKey, choices.styles[s].sizeRow);
    }
}

bool holdsSettingsShape(plistDict& root) {
    auto dictOrAbsent = [](plistDict& node, std::string_view key) {
        return !node.Exists(key) || node.GetType(key) == "dict";
    };
    if (!dictOrAbsent(root, model::kFontSettingsKey)) return false;
    // With no "fontSettings" at all the shape holds, since storeChoices creates it.
    if (!root.Exists(model::kFontSettingsKey)) return true;
    plistDict& fonts = root.child(model::kFontSettingsKey);
    for (const model::TextStyle& style : model::kStyles) {
        if (!dictOrAbsent(fonts, style.key)) return false;
    }
    return true;
}

fs::path asideName(const fs::path& file) {
    std::error_code ec;
    fs::path aside = file;
    aside += ".unreadable";
    // symlink_status counts a dangling link as a taken name; the names tried are ".unreadable",
    // then ".unreadable-2", "-3" and so on.
    for (int n = 2; fs::exists(fs::symlink_status(aside, ec)); ++n) {
        aside = file;
        aside += ".unreadable-" + std::to_string(n);
    }
    return aside;
}

bool saveChoices(std::unique_ptr<plist>& doc, bool unreadable, const model::Choices& choices, const Opener& open) {
    // A binary document is moved aside under its org path, any other under savePath.
    const fs::path file = doc->isBinary ? doc->org : doc->savePath;
    std::error_code ec;
    if (unreadable || !holdsSettingsShape(*doc->root)) {
        fs::rename(file, asideName(file), ec);
        // When the rename fails nothing is written over, and false is returned.
        if (ec) return false;
        doc = open(file);
    }
    fs::create_directories(file.parent_path(), ec);
    doc->error = false;
    storeChoices(*doc->root, choices);
    if (doc->error) return false;
    doc->Save(true);
    return !doc->error;
}

}  // namespace settingsfile
