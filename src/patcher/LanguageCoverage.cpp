/*
 * Compares the faces chosen for the patch's styles with the letters of the chosen folder's
 * language through FontReport, and suggests one face from the name menus that covers that
 * language. Both functions first derive the language code from the chosen language row and do
 * nothing when it is empty.
 */
#include "patcher/LanguageCoverage.h"

#include "patcher/TextStyles.h"

#include <algorithm>
#include <map>
#include <optional>

namespace patcher {

std::vector<FaceWithoutLanguage> facesWithoutLanguage(const model::Choices& choices,
                                                      const std::vector<std::string>& innerFontName,
                                                      platform::FontReport& fonts) {
    const std::string language = model::languageCode(choices.languageRow);
    std::vector<FaceWithoutLanguage> lacking;
    if (language.empty()) return lacking;
    std::map<std::string, std::optional<bool>> asked;  // one query per face, however many styles use it
    for (const StyleRow& row : kStyleRows) {
        const model::StyleChoice& choice = choices.styles[row.style];
        // A row outside the menus, a negative one included, counts as a style without a face and
        // is skipped.
        if (choice.nameRow < 0 || static_cast<std::size_t>(choice.nameRow) >= innerFontName.size()) continue;
        const std::string& postScript = innerFontName[static_cast<std::size_t>(choice.nameRow)];
        // try_emplace reports whether this face is new, so the report is asked once per face. Two
        // styles on one lacking face give one query and one entry that lists both style keys, in
        // the order they were met.
        auto [known, added] = asked.try_emplace(postScript);
        if (added) known->second = fonts.coversLanguage(postScript, language);
        // An unknown answer counts as covering, so only a face the report says lacks the letters
        // is listed.
        if (known->second.value_or(true)) continue;
        auto face = std::find_if(lacking.begin(), lacking.end(),
                                 [&](const FaceWithoutLanguage& f) { return f.postScriptName == postScript; });
        if (face == lacking.end()) face = lacking.insert(lacking.end(), {choice.nameText, postScript, {}});
        face->styleKeys.emplace_back(row.styleKey);
    }
    return lacking;
}

std::optional<platform::FontFace> faceWithLanguage(const model::Choices& choices,
                                                   const std::vector<std::string>& innerFontName,
                                                   platform::FontReport& fonts) {
    const std::string language = model::languageCode(choices.languageRow);
    if (language.empty()) return std::nullopt;
    // A generic family: a named one would be matched by its name before its letters.
    std::optional<platform::FontFace> face = fonts.substitute("sans-serif", false, language);
    // Here an unknown answer counts as lacking, unlike in facesWithoutLanguage. A face missing
    // from the menus could not be chosen, so it also gives nothing.
    if (!face || std::find(innerFontName.begin(), innerFontName.end(), face->postScriptName) == innerFontName.end() ||
        !fonts.coversLanguage(face->postScriptName, language).value_or(false))
        return std::nullopt;
    return face;
}

}  // namespace patcher
