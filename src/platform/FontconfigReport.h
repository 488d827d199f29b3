// The installed-typeface report through fontconfig: the full name and the PostScript name of
// every installed face.
#pragma once

#include "platform/Platform.h"

#include <fontconfig/fontconfig.h>

#include <string>

namespace platform {

class FontconfigReport : public FontReport {
public:
    // One element per face file and index, so faces that fontconfig would otherwise merge (the
    // same names in two files) stay two elements.
    std::vector<FontFace> installedFaces() override;
    // fontconfig's best match for the name as a family in the language (its "lang" property),
    // after its own substitutions: for "ja" a face with Japanese letters.
    std::optional<FontFace> substitute(const std::string& name, bool bold, const std::string& language) override;
    // Of several faces with that name, one with the language is enough.
    std::optional<bool> coversLanguage(const std::string& postScriptName, const std::string& language) override;
    std::optional<FaceFamily> familyOf(const std::string& postScriptName) override;
    // From the face's character set and language set; a face in a symbol encoding draws pictures
    // for letters.
    std::optional<FaceLook> lookOf(const std::string& postScriptName, const std::string& text,
                                   const std::vector<std::string>& languages) override;
};

// Up to `count` characters of `letters` that show what a face draws: symbols and letters beyond
// Latin-1 first (no spaces, punctuation, formatting or private-use codes), else any printable one.
std::string sampleLetters(const FcCharSet* letters, std::size_t count);

// The name a face is listed under: of several full names the English one (language "en" or a
// regional "en-..."), else the first; without any, family and style.
std::string preferredFullName(FcPattern* face);

}  // namespace platform
