#include "platform/FontconfigReport.h"

#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <string_view>

namespace platform {
namespace {

struct PatternDeleter {
    void operator()(FcPattern* p) const { FcPatternDestroy(p); }
};
struct ObjectSetDeleter {
    void operator()(FcObjectSet* s) const { FcObjectSetDestroy(s); }
};
struct FontSetDeleter {
    void operator()(FcFontSet* s) const { FcFontSetDestroy(s); }
};

std::string stringAt(FcPattern* p, const char* object, int n) {
    FcChar8* value = nullptr;
    if (FcPatternGetString(p, object, n, &value) != FcResultMatch || value == nullptr) return {};
    return reinterpret_cast<const char*>(value);
}

bool isEnglish(std::string_view lang) {
    // "en", or a regional form such as "en-us".
    return lang.size() >= 2 && (lang[0] == 'e' || lang[0] == 'E') && (lang[1] == 'n' || lang[1] == 'N') &&
           (lang.size() == 2 || lang[2] == '-' || lang[2] == '_');
}

// Every installed face named `postScriptName`, with the properties in `objects` (FC_FILE and
// FC_INDEX among them, so that no two faces are merged).
std::unique_ptr<FcFontSet, FontSetDeleter> facesNamed(const std::string& postScriptName, FcObjectSet* built) {
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(built);
    if (!FcInit()) return nullptr;
    std::unique_ptr<FcPattern, PatternDeleter> wanted(FcPatternCreate());
    if (!wanted || !objects) return nullptr;
    FcPatternAddString(wanted.get(), FC_POSTSCRIPT_NAME, reinterpret_cast<const FcChar8*>(postScriptName.c_str()));
    return std::unique_ptr<FcFontSet, FontSetDeleter>(FcFontList(nullptr, wanted.get(), objects.get()));
}

std::unique_ptr<FcFontSet, FontSetDeleter> facesNamed(const std::string& postScriptName) {
    return facesNamed(postScriptName, FcObjectSetBuild(FC_LANG, FC_FAMILY, FC_STYLE, FC_FILE, FC_INDEX, nullptr));
}

// Whether `letters` has every character of the UTF-8 `text` but its spaces; text that is not
// UTF-8 has characters no face can be said to draw.
bool hasEveryLetter(const FcCharSet* letters, const std::string& text) {
    const auto* at = reinterpret_cast<const FcChar8*>(text.data());
    int left = static_cast<int>(text.size());
    while (left > 0) {
        FcChar32 c = 0;
        const int used = FcUtf8ToUcs4(at, &c, left);
        if (used <= 0) return false;
        at += used;
        left -= used;
        if (c == ' ' || c == 0xA0 || c == 0x3000) continue;
        if (!letters || !FcCharSetHasChar(letters, c)) return false;
    }
    return true;
}

bool isBlankOrFormat(FcChar32 c) {
    return c <= 0x20 || (c >= 0x7F && c <= 0xA0) || (c >= 0x0300 && c <= 0x036F) ||  // combining marks
           (c >= 0x2000 && c <= 0x200F) || (c >= 0x2028 && c <= 0x202F) || (c >= 0x205F && c <= 0x206F) ||
           (c >= 0xFE00 && c <= 0xFE0F) || c == 0xFEFF || (c >= 0xFFF0 && c <= 0xFFFF);
}

// Shows the face off: beyond Latin-1 and its punctuation, and no private-use code, whose meaning
// no other face shares.
bool isTelling(FcChar32 c) {
    return c > 0xFF && !isBlankOrFormat(c) && !(c >= 0x2010 && c <= 0x205E) && !(c >= 0xE000 && c <= 0xF8FF) &&
           c < 0xF0000;
}

void appendUtf8(std::string& out, FcChar32 c) {
    FcChar8 bytes[FC_UTF8_MAX_LEN];
    const int n = FcUcs4ToUtf8(c, bytes);
    out.append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
}

}  // namespace

std::string sampleLetters(const FcCharSet* letters, std::size_t count) {
    std::string telling;
    std::string printable;
    std::size_t tellingCount = 0;
    std::size_t printableCount = 0;
    if (!letters || count == 0) return telling;
    FcChar32 map[FC_CHARSET_MAP_SIZE];
    FcChar32 next = 0;
    for (FcChar32 page = FcCharSetFirstPage(letters, map, &next); page != FC_CHARSET_DONE;
         page = FcCharSetNextPage(letters, map, &next)) {
        for (FcChar32 word = 0; word < FC_CHARSET_MAP_SIZE; ++word) {
            for (FcChar32 bit = 0; bit < 32; ++bit) {
                if (!(map[word] & (FcChar32{1} << bit))) continue;
                const FcChar32 c = page + word * 32 + bit;
                if (isTelling(c)) {
                    appendUtf8(telling, c);
                    if (++tellingCount == count) return telling;
                } else if (printableCount < count && !isBlankOrFormat(c)) {
                    appendUtf8(printable, c);
                    ++printableCount;
                }
            }
        }
    }
    return tellingCount > 0 ? telling : printable;
}

// FC_FULLNAMELANG runs parallel to FC_FULLNAME, one language per name.
std::string preferredFullName(FcPattern* p) {
    std::string first;
    for (int n = 0;; ++n) {
        FcChar8* name = nullptr;
        if (FcPatternGetString(p, FC_FULLNAME, n, &name) != FcResultMatch || name == nullptr) break;
        const std::string text = reinterpret_cast<const char*>(name);
        if (n == 0) first = text;
        if (isEnglish(stringAt(p, FC_FULLNAMELANG, n))) return text;
    }
    if (!first.empty()) return first;
    // Bitmap faces may carry no full name at all: family and style describe them best.
    std::string family = stringAt(p, FC_FAMILY, 0);
    const std::string style = stringAt(p, FC_STYLE, 0);
    if (!style.empty()) family += (family.empty() ? "" : " ") + style;
    return family;
}

std::vector<FontFace> FontconfigReport::installedFaces() {
    std::vector<FontFace> faces;
    if (!FcInit()) return faces;
    std::unique_ptr<FcPattern, PatternDeleter> all(FcPatternCreate());
    // FC_FILE and FC_INDEX make every face distinct; without them fontconfig would merge faces
    // whose other listed properties are equal.
    std::unique_ptr<FcObjectSet, ObjectSetDeleter> objects(FcObjectSetBuild(
        FC_FULLNAME, FC_FULLNAMELANG, FC_FAMILY, FC_STYLE, FC_POSTSCRIPT_NAME, FC_FILE, FC_INDEX, nullptr));
    if (!all || !objects) return faces;
    std::unique_ptr<FcFontSet, FontSetDeleter> set(FcFontList(nullptr, all.get(), objects.get()));
    if (!set) return faces;
    faces.reserve(static_cast<std::size_t>(set->nfont));
    for (int i = 0; i < set->nfont; ++i) {
        FcPattern* p = set->fonts[i];
        faces.push_back(FontFace{preferredFullName(p), stringAt(p, FC_POSTSCRIPT_NAME, 0)});
    }
    return faces;
}

std::optional<FontFace> FontconfigReport::substitute(const std::string& name, bool bold, const std::string& language) {
    if (!FcInit()) return std::nullopt;
    std::unique_ptr<FcPattern, PatternDeleter> wanted(FcPatternCreate());
    if (!wanted) return std::nullopt;
    FcPatternAddString(wanted.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(name.c_str()));
    if (bold) FcPatternAddInteger(wanted.get(), FC_WEIGHT, FC_WEIGHT_BOLD);
    // Without it the locale's language decides, and a Latin face stands in for a Japanese one.
    if (!language.empty())
        FcPatternAddString(wanted.get(), FC_LANG, reinterpret_cast<const FcChar8*>(language.c_str()));
    FcConfigSubstitute(nullptr, wanted.get(), FcMatchPattern);
    FcDefaultSubstitute(wanted.get());
    FcResult result = FcResultNoMatch;
    std::unique_ptr<FcPattern, PatternDeleter> match(FcFontMatch(nullptr, wanted.get(), &result));
    if (!match) return std::nullopt;
    return FontFace{preferredFullName(match.get()), stringAt(match.get(), FC_POSTSCRIPT_NAME, 0)};
}

std::optional<bool> FontconfigReport::coversLanguage(const std::string& postScriptName, const std::string& language) {
    std::unique_ptr<FcFontSet, FontSetDeleter> set = facesNamed(postScriptName);
    if (!set || set->nfont == 0) return std::nullopt;
    const auto* code = reinterpret_cast<const FcChar8*>(language.c_str());
    for (int i = 0; i < set->nfont; ++i) {
        FcLangSet* languages = nullptr;
        // FcLangDifferentTerritory ("zh-tw" for "zh-cn") draws other letters: only the code itself counts.
        if (FcPatternGetLangSet(set->fonts[i], FC_LANG, 0, &languages) == FcResultMatch &&
            FcLangSetHasLang(languages, code) == FcLangEqual)
            return true;
    }
    return false;
}

std::optional<FaceFamily> FontconfigReport::familyOf(const std::string& postScriptName) {
    std::unique_ptr<FcFontSet, FontSetDeleter> set = facesNamed(postScriptName);
    if (!set || set->nfont == 0) return std::nullopt;
    return FaceFamily{stringAt(set->fonts[0], FC_FAMILY, 0), stringAt(set->fonts[0], FC_STYLE, 0)};
}

std::optional<FaceLook> FontconfigReport::lookOf(const std::string& postScriptName, const std::string& text,
                                                 const std::vector<std::string>& languages) {
    std::unique_ptr<FcFontSet, FontSetDeleter> set =
        facesNamed(postScriptName,
                   FcObjectSetBuild(FC_FAMILY, FC_STYLE, FC_CHARSET, FC_LANG, FC_SYMBOL, FC_FILE, FC_INDEX, nullptr));
    if (!set || set->nfont == 0) return std::nullopt;
    FcPattern* face = set->fonts[0];
    FcCharSet* letters = nullptr;
    if (FcPatternGetCharSet(face, FC_CHARSET, 0, &letters) != FcResultMatch) letters = nullptr;
    FcBool symbol = FcFalse;
    if (FcPatternGetBool(face, FC_SYMBOL, 0, &symbol) != FcResultMatch) symbol = FcFalse;
    FcLangSet* spoken = nullptr;
    if (FcPatternGetLangSet(face, FC_LANG, 0, &spoken) != FcResultMatch) spoken = nullptr;
    // Code points alone do not tell letters from pictures of them (a dingbat face claims the
    // Latin ones); the languages fontconfig credits a face with do.
    const bool speaks =
        spoken && std::any_of(languages.begin(), languages.end(), [&](const std::string& code) {
            return FcLangSetHasLang(spoken, reinterpret_cast<const FcChar8*>(code.c_str())) == FcLangEqual;
        });
    // A face in a symbol encoding maps the letters' codes to pictures of its own.
    FaceLook out;
    out.family = FaceFamily{stringAt(face, FC_FAMILY, 0), stringAt(face, FC_STYLE, 0)};
    out.drawsText = !symbol && speaks && hasEveryLetter(letters, text);
    if (!out.drawsText) out.sample = sampleLetters(letters, 5);
    return out;
}

}  // namespace platform
