// What an installed face can draw, asked of fontconfig: for tests that check a typeface was
// chosen for the letters of a language.
#pragma once

#include <fontconfig/fontconfig.h>

#include <string>

namespace testutil {

// Whether the installed face with this PostScript name has a glyph for `codePoint`; false when
// no such face is installed.
inline bool faceHasGlyph(const std::string& postScriptName, FcChar32 codePoint) {
    FcPattern* wanted = FcPatternCreate();
    FcPatternAddString(wanted, FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    FcObjectSet* objects = FcObjectSetBuild(FC_CHARSET, nullptr);
    FcFontSet* found = FcFontList(nullptr, wanted, objects);
    bool has = false;
    for (int i = 0; found && i < found->nfont && !has; ++i) {
        FcCharSet* letters = nullptr;
        if (FcPatternGetCharSet(found->fonts[i], FC_CHARSET, 0, &letters) == FcResultMatch)
            has = FcCharSetHasChar(letters, codePoint);
    }
    if (found) FcFontSetDestroy(found);
    FcObjectSetDestroy(objects);
    FcPatternDestroy(wanted);
    return has;
}

// HIRAGANA LETTER A: a face that has it has Japanese letters.
inline constexpr FcChar32 kHiraganaA = 0x3042;

}  // namespace testutil
