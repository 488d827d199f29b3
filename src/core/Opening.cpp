/*
 * Opens a settings file against the installed typefaces and reloads its choices in another menu
 * language. open() must run first: inLanguage reads the document, the typefaces and the record of
 * stored names that open() leaves. shown_ keeps the last choices given, so asking again for the
 * language already shown leaves the document untouched. Defaults come from fontlist, and
 * loadChoices fills the document's missing entries from them.
 */
#include "core/Opening.h"

#include "plist/plistDocument.h"

#include <utility>

namespace opening {

// The names are pushed together, so row i of the rows and innerFontName[i] are the same face.
Typefaces installedTypefaces(platform::FontReport& fonts, const std::function<void()>& eachFace) {
    Typefaces faces;
    std::vector<std::string> fullNames;
    for (platform::FontFace& face : fontlist::typefacesInMenuOrder(fonts.installedFaces())) {
        fullNames.push_back(std::move(face.fullName));
        faces.innerFontName.push_back(std::move(face.postScriptName));
        if (eachFace) eachFace();
    }
    faces.rows = fontlist::FontRows(std::move(fullNames));
    return faces;
}

Opening::Opening(settingsfile::SettingsStore& store, platform::FontReport& fonts, std::function<void()> eachRow)
    : store_(store), fonts_(fonts), eachRow_(std::move(eachRow)) {}

// Which names were stored must be read before load(), which creates missing entries; checking
// afterwards would count every style as stored.
model::Choices Opening::open(const std::filesystem::path& file) {
    store_.open(file);
    typefaces_ = installedTypefaces(fonts_, eachRow_);
    plistDict& root = *store_.prefs->root;
    storedRow_ = settingsfile::openingLanguageRow(root);
    std::array<std::string, model::kDefaultFaces.size()> defaults;
    // With no installed faces the defaults stay empty strings.
    if (!typefaces_.rows.empty()) {
        for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
            // Looked at without creating anything, so the document gains its entries in the
            // order the loading adds them.
            const char* key = model::kStyles[s].key;
            nameStored_[s] = root.Exists(model::kFontSettingsKey) && root.child(model::kFontSettingsKey).Exists(key) &&
                             root.child(model::kFontSettingsKey).child(key).Exists(model::kNameKey);
        }
        defaults = defaultFaces(storedRow_);
    }
    shown_ = load(defaults);
    return shown_;
}

model::Choices Opening::inLanguage(int row) {
    // Returning the cache here keeps a repeated choice from rewriting any names.
    if (row == shown_.languageRow) return shown_;
    plistDict& root = *store_.prefs->root;
    std::array<std::string, model::kDefaultFaces.size()> defaults;
    if (!typefaces_.rows.empty()) {
        // The names the opening filled in take the new language's stand-ins where they stand,
        // so the document keeps the key order a first opening in that language gives it.
        defaults = defaultFaces(row);
        plistDict& fonts = root.child(model::kFontSettingsKey);
        for (std::size_t s = 0; s < model::kStyles.size(); ++s) {
            const model::TextStyle& style = model::kStyles[s];
            // Only names the file lacked are overwritten, so a name the user stored survives the
            // language change.
            if (!nameStored_[s])
                fonts.child(style.key).SetString(model::kNameKey,
                                                 defaults[static_cast<std::size_t>(style.defaultFace)]);
        }
    }
    model::Choices c = load(defaults);
    // The reload's choices are then set to the new language row and its menu text.
    c.languageRow = row;
    c.languageText = model::kLanguages.at(static_cast<std::size_t>(row)).menuText;
    shown_ = c;
    return c;
}

model::Choices Opening::withDefaultStyles(model::Choices shown) const {
    const std::string language = model::languageCode(shown.languageRow);
    return fontlist::withDefaultStyles(std::move(shown), typefaces_.rows, fonts_, language);
}

model::Choices Opening::asShipped(model::Choices shown) const {
    // Each pair takes its shipped button before the styles return to their defaults in the
    // language of shown.
    for (std::size_t i = 0; i < model::kRadioPairs.size(); ++i) shown.driving[i] = model::kRadioPairs[i].shippedValue();
    return withDefaultStyles(std::move(shown));
}

std::array<std::string, model::kDefaultFaces.size()> Opening::defaultFaces(int row) const {
    // The stand-ins for the Mac's faces are asked for in the language the menu will show.
    return fontlist::defaultFaceNames(typefaces_.rows, fonts_, model::languageCode(row));
}

// Only the choices are kept from what loadChoices returns.
model::Choices Opening::load(const std::array<std::string, model::kDefaultFaces.size()>& defaults) {
    return settingsfile::loadChoices(*store_.prefs->root, typefaces_.rows, defaults, eachRow_).choices;
}

}  // namespace opening
